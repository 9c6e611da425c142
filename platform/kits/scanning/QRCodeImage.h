#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace platform {

// QR code images of a text (ZXing), square, `width` points wide at the screen's scale: plain
// black on white, with a logo over the centre, or in two colours.
class QRCodeImage
{
public:
    static QImage generate(const QString &text, double width);
    // The logo covers `logoScale` of the code's width; the code is made with the highest error
    // correction so that it still reads.
    static QImage generateWithLogo(const QString &text, double width, const QImage &logo, double logoScale);
    static QImage generateWithColors(const QString &text, double width, const QColor &background, const QColor &main);
};

} // namespace platform
