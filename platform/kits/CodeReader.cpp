/*
 * Decodes QR, EAN-13, EAN-8 and Code 128 symbols with ZXing: the requested types become a ZXing
 * format set, the picture goes to the decoder as an 8-bit grayscale view, and each valid result
 * whose format maps back to a type becomes a MetadataObject with its text.
 */
#include "platform/kits/CodeReader.h"

// Texts come back as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace platform {

namespace {

// Each of the four types has its format; None is reached only by a value outside the enum.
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

// Reverse of formatOf by a search over allTypes(), so any other format gives nullopt and read()
// drops that result.
std::optional<CodeType> typeOf(ZXing::BarcodeFormat format)
{
    for (CodeType type : CodeReader::allTypes()) {
        if (formatOf(type) == format)
            return type;
    }
    return std::nullopt;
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

QList<MetadataObject> CodeReader::read(const QImage &image, const QList<CodeType> &types)
{
    if (image.isNull() || types.isEmpty())
        return {};
    // The grayscale copy must outlive the view, which borrows its bits; bytesPerLine is passed
    // because rows may be padded beyond the width.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::BarcodeFormats formats;
    for (CodeType type : types)
        formats |= formatOf(type);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    QList<MetadataObject> found;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        const std::optional<CodeType> type = typeOf(result.format());
        if (result.isValid() && type)
            found.append({*type, QString::fromStdString(result.text())});
    }
    return found;
}

} // namespace platform
