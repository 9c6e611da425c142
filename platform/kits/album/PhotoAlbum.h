#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace platform {

// The user's photo album: the Pictures folder. The folder is the configuration's
// "picturesFolder" when set, else $XDG_PICTURES_DIR, else the desktop's Pictures folder.
class PhotoAlbum
{
public:
    // The largest picture taken, in pixels.
    static constexpr qint64 PixelBudget = 24'000'000;

    static QString folder();
    // The picture of the bytes encoded anew: only a raster picture (PictureFormat) within the
    // pixel budget that decodes, in its own format (PNG for GIF, which has no encoder here), turned
    // upright and without anything else the bytes carried (metadata, trailing data). Sets the
    // file extension. Empty when the bytes are refused (logged).
    static QByteArray reencoded(const QByteArray &data, QString *extension = nullptr);
    // Writes the picture of the bytes, encoded anew, under a new generated name with the format's
    // extension. Answers the file's path, or an empty text when nothing was written (logged).
    // Blocks while it decodes and encodes; any thread may call it.
    static QString writeImageData(const QByteArray &data);
    // writeImageData() on a background thread, so that a large picture never holds the main
    // thread; `saved` then gets its answer on the main thread, unless `context` is gone by then.
    static void saveImageData(const QByteArray &data, QObject *context, std::function<void(const QString &path)> saved = {});
};

} // namespace platform
