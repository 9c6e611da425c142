#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The raster picture formats taken from outside (PNG, JPEG, GIF, WebP and BMP), told by the
// signature at the start of the bytes, whatever the name or the server says. Text and vector
// formats that image decoders also read (SVG, which can carry scripts, XPM, PBM and the like)
// are none of them.
class PictureFormat
{
public:
    // Qt's name of the format: "png", "jpeg", "gif", "webp" or "bmp"; empty for anything else.
    static QByteArray sniff(const QByteArray &bytes);
    // "image/png" and the like, for a name that sniff() answers.
    static QString mediaType(const QByteArray &format);
};

} // namespace platform
