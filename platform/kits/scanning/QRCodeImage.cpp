/*
 * Draws a text as a QR code with ZXing and turns it into a square image of `width` points at the
 * main screen's scale. All three public methods go through render(), which encodes the text,
 * paints each module dark or light, stretches the result to the pixel size and sets the device
 * pixel ratio. The logo variant asks for the highest error correction, then paints the logo over
 * the centre in device pixels.
 */
#include "platform/kits/scanning/QRCodeImage.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

#include <QPainter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace platform {

namespace {

constexpr int kHighestCorrection = 8;

QImage render(const QString &text, double width, const QColor &background, const QColor &main, int eccLevel)
{
    const double scale = Screen::mainScreen().scale();
    // Never below one pixel; for example, width 100 at scale 2 gives 200 pixels.
    const int pixels = qMax(1, qRound(width * scale));
    if (text.isEmpty()) {
        Log::write(QStringLiteral("QRCodeImage: nothing to encode"));
        return QImage();
    }
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(1);
        // A negative level leaves the writer's own default correction.
        if (eccLevel >= 0)
            writer.setEccLevel(eccLevel);
        // Any encoding failure is thrown as an exception and ends in a null image with a log line.
        matrix = writer.encode(text.toStdString(), pixels, pixels);
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("QRCodeImage: the text cannot be encoded: %1").arg(QString::fromUtf8(error.what())));
        return QImage();
    }
    QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
    const QRgb dark = main.rgb();
    const QRgb light = background.rgb();
    for (int y = 0; y < matrix.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(code.scanLine(y));
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? dark : light;
    }
    // The matrix can differ from the asked size; FastTransformation stretches without smoothing,
    // so module edges stay sharp.
    if (code.width() != pixels)
        code = code.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // With the ratio set to the screen scale, a 200-pixel image shows 100 points wide at scale 2.
    code.setDevicePixelRatio(scale);
    return code;
}

} // namespace

QImage QRCodeImage::generate(const QString &text, double width)
{
    return render(text, width, Qt::white, Qt::black, -1);
}

QImage QRCodeImage::generateWithLogo(const QString &text, double width, const QImage &logo, double logoScale)
{
    QImage code = render(text, width, Qt::white, Qt::black, kHighestCorrection);
    if (code.isNull() || logo.isNull())
        return code;
    // Pixels, not points: a 200-pixel code with logoScale 0.2 gives a 40-pixel logo at (80, 80).
    const double side = code.width() * logoScale;
    const QRectF target((code.width() - side) / 2, (code.height() - side) / 2, side, side);
    const double dpr = code.devicePixelRatio();
    // Ratio 1 makes the painter's coordinates device pixels, matching `target`; the ratio is put
    // back afterwards.
    code.setDevicePixelRatio(1);
    QPainter painter(&code);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, logo);
    painter.end();
    code.setDevicePixelRatio(dpr);
    return code;
}

QImage QRCodeImage::generateWithColors(const QString &text, double width, const QColor &background, const QColor &main)
{
    return render(text, width, background, main, -1);
}

} // namespace platform
