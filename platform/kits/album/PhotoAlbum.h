#pragma once

#include <QByteArray>
#include <QImage>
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
    // file extension. Empty when the bytes are refused (logged). It decodes in the calling
    // process, where nothing can stop a crafted picture: for the fuzzer; saving decodes in the
    // code reader's helper.
    static QByteArray reencoded(const QByteArray &data, QString *extension = nullptr);
    // The decoded picture encoded anew in the format (as reencoded() does).
    static QByteArray encoded(QImage picture, const QByteArray &format, QString *extension = nullptr);
    // Writes the picture of the bytes, decoded in the code reader's helper and encoded anew, under
    // a new generated name with the format's extension; the file appears under that name only once
    // it is all written. Answers the file's path, or an empty text when nothing was written
    // (logged). Blocks while the helper decodes, without a time budget, and while it encodes: for
    // a worker thread; saveImageData() is the one with the budget.
    static QString writeImageData(const QByteArray &data);
    // Writes a decoded picture (of bytes of the format) as writeImageData() does.
    static QString writePicture(const QImage &picture, const QByteArray &format);
    // Saves the picture of the bytes: decoded in the code reader's helper within its time budget
    // (PictureDecodeWorker), then encoded and written on a background thread, so that no picture
    // holds the main thread. `saved` then gets its answer on the main thread, unless `context` is
    // gone by then (which also ends a decoding in progress): the file's path, or an empty text
    // when nothing was saved (a picture given up on at the budget included; logged).
    static void saveImageData(const QByteArray &data, QObject *context, std::function<void(const QString &path)> saved = {});
};

} // namespace platform
