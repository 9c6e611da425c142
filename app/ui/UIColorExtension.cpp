#include "app/ui/UIColorExtension.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

// Reads a piece the way a hexadecimal number scanner does: leading white space skipped, then as
// many hex digits as there are, stopping at the first other character. No digit at all reads as 0.
// A piece with anything but hex digits is logged, so a page's bad colour can be traced.
quint32 scanHex(QStringView piece, const QString &hex)
{
    qsizetype i = 0;
    while (i < piece.size() && piece.at(i).isSpace())
        ++i;
    quint32 value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + quint32(digit);
    }
    if (i < piece.size())
        platform::log(QStringLiteral("colorWithHexString: \"%1\" has an unreadable hex digit in \"%2\", read as %3")
                          .arg(hex.left(64), piece.toString())
                          .arg(value));
    return value;
}

float component(QStringView piece, const QString &hex)
{
    return float(scanHex(piece, hex)) / 255.0f;
}

// QColor holds alpha within 0...1; an alpha outside that range would make the colour invalid.
float storableAlpha(double alpha)
{
    return float(std::clamp(alpha, 0.0, 1.0));
}

QColor clearColor()
{
    return QColor::fromRgbF(0, 0, 0, 0);
}

QColor refused(const QString &hex)
{
    if (!hex.isEmpty())
        platform::log(QStringLiteral("colorWithHexString: \"%1\" is not a hex colour, the clear colour is used").arg(hex.left(64)));
    return clearColor();
}

} // namespace

QColor colorWithHexString(const QString &hex)
{
    return colorWithHexString(hex, 1.0);
}

QColor colorWithHexString(const QString &hex, double alpha)
{
    QString text = hex.trimmed().toUpper();
    if (text.size() <= 5)
        return refused(hex);
    if (text.startsWith(QLatin1String("0X")))
        text.remove(0, 2);
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    if (text.size() != 6)
        return refused(hex);
    const QStringView view(text);
    return QColor::fromRgbF(component(view.mid(0, 2), hex), component(view.mid(2, 2), hex),
                            component(view.mid(4, 2), hex), storableAlpha(alpha));
}

QColor colorWithHex(qint64 hex)
{
    return colorWithHex(hex, 1.0);
}

QColor colorWithHex(qint64 hex, double alpha)
{
    const double red = double((hex >> 16) & 0xFF) / 255.0;
    const double green = double((hex >> 8) & 0xFF) / 255.0;
    const double blue = double(hex & 0xFF) / 255.0;
    return QColor::fromRgbF(float(red), float(green), float(blue), storableAlpha(alpha));
}

QString hexWithColor(const QColor &color)
{
    // Component x 255, truncated; computed on the 16-bit components so that 8-bit colours come
    // back exactly. Colours in other models (grey, HSV...) are read through their RGB form.
    const QRgba64 rgba = color.isValid() ? color.toRgb().rgba64() : QRgba64::fromRgba64(0);
    auto to255 = [](quint16 c) { return int(quint32(c) * 255u / 65535u); };
    return QLatin1Char('#') + ToHex(to255(rgba.red())) + ToHex(to255(rgba.green()))
        + ToHex(to255(rgba.blue()));
}

QString ToHex(int value)
{
    auto digit = [](int d) {
        if (d >= 10 && d <= 15)
            return QString(QChar(u'A' + (d - 10)));
        return QString::number(d);
    };
    const int quotient = value / 16;
    const int remainder = value - 16 * quotient;
    return digit(quotient) + digit(remainder);
}
