#pragma once

// Pictures of codes made with ZXing's writer, as a camera or a photo would show them: the
// code on a white page with a margin.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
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

// The picture turned about its centre, on white, as a photo taken askew.
inline QImage turned(const QImage &picture, double degrees)
{
    const QImage turned = picture.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage page(turned.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, turned);
    return page;
}

inline QImage scaled(const QImage &picture, double factor)
{
    return picture.scaledToWidth(qRound(picture.width() * factor), Qt::SmoothTransformation);
}

// Grey with noise of up to the amplitude on every pixel, the same for the same seed.
inline QImage noisy(const QImage &picture, int amplitude, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QImage grey = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int value = qBound(0, qGray(line[x]) + int(random.bounded(2 * amplitude + 1)) - amplitude, 255);
            line[x] = qRgb(value, value, value);
        }
    }
    return grey;
}

// The picture after a round trip through JPEG at the quality.
inline QImage jpegged(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

// Pictures laid on a white page, each with its top left corner at its point.
inline QImage laidOut(const QSize &size, const QList<std::pair<QPoint, QImage>> &pictures)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const auto &[at, picture] : pictures)
        painter.drawImage(at, picture);
    return page;
}

// An EAN-13 or EAN-8 bar code drawn from its digits as they are, a wrong check digit included
// (ZXing's writer refuses one): the bars of each digit, the guards, a quiet zone.
inline QImage eanDrawn(const QString &digits, int module = 3, int height = 120)
{
    static const char *const left[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                       "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char *const parities[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto digit = [&](int at) { return digits.at(at).digitValue(); };
    auto code = [&](int value, char set) {
        QString bars = QString::fromLatin1(left[value]);
        if (set == 'L')
            return bars;
        for (QChar &bar : bars)
            bar = bar == u'1' ? u'0' : u'1'; // R: L inverted
        if (set == 'G')
            std::reverse(bars.begin(), bars.end()); // G: R mirrored
        return bars;
    };
    const bool thirteen = digits.size() == 13;
    const int half = thirteen ? 6 : 4;
    const int first = thirteen ? 1 : 0;
    QString bars = QStringLiteral("101");
    for (int i = 0; i < half; ++i)
        bars += code(digit(first + i), thirteen ? parities[digit(0)][i] : 'L');
    bars += QStringLiteral("01010");
    for (int i = 0; i < half; ++i)
        bars += code(digit(first + half + i), 'R');
    bars += QStringLiteral("101");
    const int quiet = 11 * module;
    QImage page(int(bars.size()) * module + 2 * quiet, height + 2 * quiet, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int i = 0; i < bars.size(); ++i) {
        if (bars.at(i) == u'1')
            painter.fillRect(quiet + i * module, quiet, module, height, Qt::black);
    }
    return page;
}

// QR finder patterns (the 7-module squares in a QR code's corners) tiled over the whole picture,
// one module of white between them: each one is a candidate corner of a code, and ZXing weighs
// every triple of them, for minutes on a large picture.
inline QImage tiledFinders(int side, int module)
{
    QImage page(side, side, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const int pitch = 8 * module;
    for (int top = 0; top + 7 * module <= side; top += pitch) {
        for (int left = 0; left + 7 * module <= side; left += pitch) {
            painter.fillRect(left, top, 7 * module, 7 * module, Qt::black);
            painter.fillRect(left + module, top + module, 5 * module, 5 * module, Qt::white);
            painter.fillRect(left + 2 * module, top + 2 * module, 3 * module, 3 * module, Qt::black);
        }
    }
    return page;
}

} // namespace testsupport
