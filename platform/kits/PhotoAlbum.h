#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The user's photo album: the Pictures folder. The folder is the configuration's
// "picturesFolder" when set, else $XDG_PICTURES_DIR, else the desktop's Pictures folder.
class PhotoAlbum
{
public:
    static QString folder();
    // Writes encoded image bytes (PNG, JPEG, GIF, ...) as they are, under a new generated name
    // with the format's extension. Bytes that are no image are refused. Answers the file's
    // path, or an empty text when nothing was written (logged).
    static QString writeImageData(const QByteArray &data);
};

} // namespace platform
