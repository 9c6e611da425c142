/*
 * Decodes picture bytes with QImageReader after reading only their size: a size that cannot be
 * read or is over mostPixels is refused before any pixel is decoded, and a larger picture is
 * decoded scaled to scaledWithin.
 */
#include "platform/kits/images/PictureDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <cmath>

namespace platform {

QSize PictureDecoder::sizeWithin(const QSize &size, qint64 pixels)
{
    const qint64 actual = qint64(size.width()) * size.height();
    if (actual <= pixels)
        return size;
    // Both sides shrink by the square root of the pixel ratio, truncated: 4000 x 3000 within
    // 8,000,000 gives a factor of about 0.8165 and 3265 x 2449, or 7,995,985 pixels.
    const double factor = std::sqrt(double(pixels) / double(actual));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

void PictureDecoder::allowMostPixels()
{
    // 64,000,000 pixels at 4 bytes is 256,000,000 bytes, rounded up to 245 MiB.
    QImageReader::setAllocationLimit(AllocationLimitMiB);
}

QImage PictureDecoder::decode(const QByteArray &file, const PictureBounds &bounds, QString *why)
{
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        *why = QStringLiteral("no picture whose size can be read: %1").arg(reader.errorString());
        return QImage();
    }
    // Multiplied as qint64 so width times height cannot overflow int.
    if (qint64(size.width()) * size.height() > bounds.mostPixels) {
        *why = QStringLiteral("a picture of %1 x %2 pixels is too large").arg(size.width()).arg(size.height());
        return QImage();
    }
    const QSize scaled = sizeWithin(size, bounds.scaledWithin);
    if (scaled != size)
        reader.setScaledSize(scaled);
    QImage picture = reader.read();
    if (picture.isNull()) {
        *why = QStringLiteral("no picture: %1").arg(reader.errorString());
        return QImage();
    }
    // Shown and saved without their profile: pixels of another colour space are turned into sRGB,
    // so that they look the same.
    if (picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace(QColorSpace::SRgb))
        picture.convertToColorSpace(QColorSpace::SRgb);
    return picture;
}

} // namespace platform
