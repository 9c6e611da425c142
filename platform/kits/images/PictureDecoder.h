#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// How large a picture from outside may be: refused above `mostPixels` before any of it is
// decoded, and decoded scaled down to at most `scaledWithin` pixels.
struct PictureBounds
{
    qint64 mostPixels = 0;
    qint64 scaledWithin = 0;

    bool operator==(const PictureBounds &) const = default;
};

// Decodes a picture file's bytes in the calling process, within its bounds. Decoding a crafted
// file can take minutes (a progressive JPEG whose scans repeat) and nothing stops it inside the
// decoder: the program decodes pictures from outside in the code reader's helper process, which
// is killed at its time budget (CodeReaderProcess::decode), and only that helper and the fuzzer
// call this.
class PictureDecoder
{
public:
    // The largest picture decoded at all, in pixels. A JPEG is decoded scaled down where asked,
    // yet a progressive one holds every coefficient of its full size while it decodes; a format
    // that cannot decode scaled holds the full picture.
    static constexpr qint64 MostPixels = 64'000'000;
    // The allocation limit the decoder needs for a picture of MostPixels at 4 bytes a pixel, in
    // MiB (Qt's default, 128 MiB, refuses some pictures of half as many pixels).
    static constexpr int AllocationLimitMiB = int((MostPixels * 4 + (1 << 20) - 1) >> 20);

    // The picture the bytes hold, turned upright, scaled within its bounds (decoded scaled where
    // the format allows) and in sRGB. Null, with the reason, for bytes that are no picture, a picture whose size
    // cannot be read or is over `mostPixels`, and one that does not decode.
    static QImage decode(const QByteArray &file, const PictureBounds &bounds, QString *why);
    // The size within `pixels` pixels for a picture of the size, with the same proportions.
    static QSize sizeWithin(const QSize &size, qint64 pixels);
    // Sets the allocation limit of this process's image readers to AllocationLimitMiB.
    static void allowMostPixels();
};

} // namespace platform
