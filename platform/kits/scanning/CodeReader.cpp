#include "platform/kits/scanning/CodeReader.h"

#include "platform/foundation/Log.h"
#include "platform/kits/images/PictureDecoder.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

// Texts come back as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace platform {

namespace {

// Symbols looked for in one picture before choosing among them.
constexpr int kMostSymbols = 4;
// Symbols at least this share of the largest one's size count as large as it.
constexpr double kAsLargeAs = 0.8;

ZXing::BarcodeFormat formatOf(CodeType type)
{
    switch (type) {
    case CodeType::QR: return ZXing::BarcodeFormat::QRCode;
    case CodeType::EAN13: return ZXing::BarcodeFormat::EAN13;
    case CodeType::EAN8: return ZXing::BarcodeFormat::EAN8;
    case CodeType::Code128: return ZXing::BarcodeFormat::Code128;
    }
    return ZXing::BarcodeFormat::None;
}

std::optional<CodeType> typeOf(ZXing::BarcodeFormat format)
{
    for (CodeType type : CodeReader::allTypes()) {
        if (formatOf(type) == format)
            return type;
    }
    return std::nullopt;
}

struct Candidate
{
    MetadataObject code;
    QPolygonF outline; // corners in the picture
    bool linear = false;

    QPointF centre() const { return (outline.at(0) + outline.at(1) + outline.at(2) + outline.at(3)) / 4; }
    // From the start to the end of the symbol along its top and bottom edges: a bar code's scan line.
    QPointF span() const { return ((outline.at(1) - outline.at(0)) + (outline.at(2) - outline.at(3))) / 2; }
    double size() const
    {
        if (linear)
            return std::hypot(span().x(), span().y());
        double longest = 0;
        for (int i = 0; i < 4; ++i)
            longest = qMax(longest, QLineF(outline.at(i), outline.at((i + 1) % 4)).length());
        return longest;
    }
    // The area to blank out before looking for another symbol: a matrix code with its quiet zone;
    // a bar code is found on a few scan lines only, so its bars are blanked over their whole
    // likely height (up to 1.2 times the code's length) and its quiet zones.
    QPolygonF mask() const
    {
        const QPointF c = centre();
        if (!linear) {
            QPolygonF grown;
            for (const QPointF &corner : outline)
                grown << c + (corner - c) * 1.15;
            return grown;
        }
        const QPointF along = span() * 0.6;
        const QPointF across = QPointF(-span().y(), span().x()) * 0.6;
        return QPolygonF({c - along - across, c + along - across, c + along + across, c - along + across});
    }
};

Candidate candidateOf(const ZXing::Result &result, CodeType type)
{
    Candidate candidate;
    candidate.code = {type, QString::fromStdString(result.text())};
    for (const ZXing::PointI &corner : result.position())
        candidate.outline << QPointF(corner.x, corner.y);
    candidate.linear = type != CodeType::QR;
    return candidate;
}

// The largest candidate, and among those about as large the one nearest the centre.
const Candidate *chosen(const QList<Candidate> &candidates, const QPointF &pictureCentre)
{
    double largest = 0;
    for (const Candidate &candidate : candidates)
        largest = qMax(largest, candidate.size());
    const Candidate *best = nullptr;
    double nearest = 0;
    for (const Candidate &candidate : candidates) {
        if (candidate.size() < kAsLargeAs * largest)
            continue;
        const double distance = QLineF(candidate.centre(), pictureCentre).length();
        if (!best || distance < nearest) {
            best = &candidate;
            nearest = distance;
        }
    }
    return best;
}

// The picture as 8-bit RGBX over white, which ZXing turns into luminance itself (Qt's grey
// conversion weighs colours differently and can flatten a coloured symbol into its background).
QImage rgbxOverWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGBX8888);
    QImage pixels(image.size(), QImage::Format_RGBX8888);
    pixels.fill(Qt::white);
    QPainter painter(&pixels);
    painter.drawImage(0, 0, image);
    return pixels;
}

} // namespace

QString codeTypeName(CodeType type)
{
    switch (type) {
    case CodeType::QR: return QStringLiteral("org.iso.QRCode");
    case CodeType::EAN13: return QStringLiteral("org.gs1.EAN-13");
    case CodeType::EAN8: return QStringLiteral("org.gs1.EAN-8");
    case CodeType::Code128: return QStringLiteral("org.iso.Code128");
    }
    return QString();
}

// The GTIN check digit: from the right, the digits before the check digit weigh 3 and 1 in turn.
bool CodeReader::hasValidCheckDigit(CodeType type, const QString &text)
{
    if (type != CodeType::EAN13 && type != CodeType::EAN8)
        return true;
    const int length = type == CodeType::EAN13 ? 13 : 8;
    if (text.size() != length)
        return false;
    int sum = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        if (i < length - 1)
            sum += (c - u'0') * ((length - 1 - i) % 2 == 1 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 == text.at(length - 1).unicode() - u'0';
}

QSize CodeReader::sizeWithinPixelBudget(const QSize &size)
{
    return PictureDecoder::sizeWithin(size, PixelBudget);
}

QImage CodeReader::pictureOf(const QByteArray &file, QString *why)
{
    return PictureDecoder::decode(file, {MostPicturePixels, PixelBudget}, why);
}

QImage CodeReader::withinPixelBudget(const QImage &image)
{
    const QSize size = sizeWithinPixelBudget(image.size());
    if (size == image.size())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One symbol at a time (ZXing's single read): each one found is blanked out and the picture read
// again, so that the choice among several is ours. ZXing's read of many symbols at once is not
// used: on some plain bar code pictures it fails an assertion and ends the process.
// The picture is read in ZXing's own luminance first; a coloured code that it flattens (two
// colours of about the same luminance) is looked for in each colour channel alone.
QList<MetadataObject> CodeReader::read(const QImage &image, const QList<CodeType> &types, const StopCheck &stop)
{
    if (image.isNull() || types.isEmpty())
        return {};
    QImage pixels = rgbxOverWhite(withinPixelBudget(image));
    ZXing::BarcodeFormats formats;
    for (CodeType type : types)
        formats |= formatOf(type);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const QPointF centre(pixels.width() / 2.0, pixels.height() / 2.0);

    QList<Candidate> candidates;
    // RGBX in memory order: luminance, then the red, green and blue bytes alone.
    for (int view = 0; view < 4 && candidates.isEmpty(); ++view) {
        for (int pass = 0; pass < kMostSymbols; ++pass) {
            if (stop && stop())
                return {};
            const uchar *bits = pixels.constBits();
            const int rowStride = int(pixels.bytesPerLine());
            const ZXing::ImageView luminance =
                view == 0 ? ZXing::ImageView(bits, pixels.width(), pixels.height(), ZXing::ImageFormat::RGBX, rowStride)
                          : ZXing::ImageView(bits + view - 1, pixels.width(), pixels.height(), ZXing::ImageFormat::Lum, rowStride, 4);
            ZXing::Result result;
            try {
                result = ZXing::ReadBarcode(luminance, hints);
            } catch (const std::exception &error) {
                Log::write(QStringLiteral("Code reader: the picture could not be read: %1").arg(QString::fromUtf8(error.what())));
                break;
            }
            const std::optional<CodeType> type = typeOf(result.format());
            if (!result.isValid() || !type || !types.contains(*type))
                break;
            const Candidate candidate = candidateOf(result, *type);
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [&](const Candidate &other) { return other.code == candidate.code; });
            if (seen)
                break;
            if (hasValidCheckDigit(*type, candidate.code.stringValue))
                candidates.append(candidate);
            else
                Log::write(QStringLiteral("Code reader: dropped a bar code with a wrong check digit"));
            QPainter painter(&pixels);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPolygon(candidate.mask());
        }
    }
    const Candidate *best = chosen(candidates, centre);
    return best ? QList<MetadataObject>{best->code} : QList<MetadataObject>{};
}

} // namespace platform
