/*
 * Escapes byte by byte over the UTF-8 form, so one character outside ASCII turns into several
 * upper-case escapes: é becomes %C3%A9.
 */
#include "app/web/LegacyPercentEscapes.h"

QString addingLegacyPercentEscapes(const QString &text)
{
    static const QByteArray kept = "!#$&'()*+,-./:;=?@_~";
    QString escaped;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || kept.contains(c);
        if (plain)
            escaped.append(QLatin1Char(c));
        else
            escaped.append(QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    }
    return escaped;
}
