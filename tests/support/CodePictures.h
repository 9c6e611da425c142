#pragma once

// Pictures of codes made with ZXing's writer, as a camera or a photo would show them: the
// code on a white page with a margin.
#include <QImage>
#include <QPainter>
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace testsupport {

inline QImage codePicture(ZXing::BarcodeFormat format, const QString &text, int width = 400, int height = 400)
{
    ZXing::MultiFormatWriter writer(format);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), width, height);
    QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    QImage page(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(40, 40, code);
    return page;
}

inline QImage qrPicture(const QString &text) { return codePicture(ZXing::BarcodeFormat::QRCode, text); }
inline QImage ean13Picture(const QString &digits) { return codePicture(ZXing::BarcodeFormat::EAN13, digits, 400, 160); }

} // namespace testsupport
