/*
 * Implements the stateless text helpers. The format tests share matchesWhole, which anchors each
 * pattern to the whole text. The substring searches and the count share findCharacter, a
 * code-point walk that steps over surrogate pairs, together with a set test that ignores case.
 * strictUtf8 backs both URL decoding and resource reading, so bytes that are not UTF-8 give a null
 * text.
 */
#include "app/ui/NSStringUtility.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/TextMeasure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

namespace {

constexpr QRegularExpression::PatternOptions kUnicode = QRegularExpression::UseUnicodePropertiesOption;

bool matchesWhole(const QString &text, const QString &pattern)
{
    // anchoredPattern makes the pattern cover the whole text, and patterns that already carry ^
    // and $ still work. The expression is compiled anew on every call.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern), kUnicode);
    return expression.match(text).hasMatch();
}

// Decodes bytes as UTF-8; null when they are not UTF-8.
QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // Null is kept as the failure signal, so valid empty input must come back as an empty,
    // non-null text.
    return text.isNull() ? QStringLiteral("") : text;
}

// For example, a set holding only 'a' accepts 'A' too, because the upper-case input is lowered for
// a second test.
bool belongs(const CharacterSet &set, char32_t c)
{
    // Searches in these operations ignore case, so a character matches through either case.
    return set(c) || set(QChar::toLower(c)) || set(QChar::toUpper(c));
}

char32_t codePointAt(const QString &text, qsizetype i, qsizetype *length)
{
    const QChar c = text.at(i);
    // A high surrogate followed by a low one is one code point of length 2. A lone surrogate is
    // returned as it is, with length 1, so the walk always moves forward.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *length = 1;
    return c.unicode();
}

// Index of the first character from `start` on for which `wanted` holds, with its length.
qsizetype findCharacter(const QString &text, qsizetype start, const std::function<bool(char32_t)> &wanted,
                        qsizetype *length)
{
    for (qsizetype i = start; i < text.size();) {
        qsizetype n = 1;
        const char32_t c = codePointAt(text, i, &n);
        if (wanted(c)) {
            *length = n;
            return i;
        }
        i += n;
    }
    return -1;
}

bool startIsInside(const QString &text, qsizetype start)
{
    // Start must index an existing character; otherwise the searches and the count return their
    // empty result.
    return !text.isEmpty() && start >= 0 && start < text.size();
}

// The found-or-not tail shared by both substring searches.
QString substringUntil(const QString &text, qsizetype start, qsizetype found, qsizetype length,
                       qsizetype *endOffset)
{
    // For text "abcXYZdef" and start 1, an occurrence at 3 of length 3 gives "bc" and endOffset 6.
    // With no occurrence, the result is "bcXYZdef" and endOffset 9.
    if (found < 0) {
        if (endOffset)
            *endOffset = text.size();
        return text.mid(start);
    }
    if (endOffset)
        *endOffset = found + length;
    return text.mid(start, found - start);
}

} // namespace

QByteArray data(const QString &text)
{
    return text.toUtf8();
}

QDateTime date(const QString &text)
{
    // "yyyy-MM-dd HH:mm:ss", read as GMT.
    const QString head = text.left(19);
    // Only the first 19 characters are read, so anything after the seconds is ignored. A shorter
    // text, or no blank between date and time, gives an invalid date.
    if (head.size() < 19 || head.at(10) != u' ')
        return QDateTime();
    const QDate day = QDate::fromString(head.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(head.mid(11), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    const int localOffset = QDateTime::currentDateTime().offsetFromUtc();
    return QDateTime(day, time, QTimeZone::utc()).addSecs(localOffset + 3600);
}

bool empty(const QString &text)
{
    return text.isEmpty();
}

bool notEmpty(const QString &text)
{
    return !text.isEmpty();
}

bool isValueOf(const QString &text, const QVariantList &array)
{
    return isValueOf(text, array, false);
}

bool isValueOf(const QString &text, const QVariantList &array, bool caseInsens)
{
    const Qt::CaseSensitivity sensitivity = caseInsens ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const QVariant &element : array) {
        if (element.typeId() != QMetaType::QString)
            continue;
        if (element.toString().compare(text, sensitivity) != 0)
            return true;
    }
    return false;
}

bool matchAnyOf(const QString &text, const QStringList &array)
{
    for (const QString &element : array) {
        if (element.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString URLEncoding(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString URLDecoding(const QString &text)
{
    // Plus signs become blanks before any escape is decoded, so "%2B" still decodes to "+". For
    // example, "a+b%20c" gives "a b c".
    const QByteArray bytes = QString(text).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%') {
            decoded.append(bytes.at(i));
            continue;
        }
        // Both digits must exist and be hex. A "%" in either of the last two positions, or one
        // followed by a non-hex character, makes the whole result null.
        const int high = i + 1 < bytes.size() ? platform::hexDigitValue(bytes.at(i + 1)) : -1;
        const int low = i + 2 < bytes.size() ? platform::hexDigitValue(bytes.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            return QString();
        // Two hex digits make one byte, as "%41" gives 4 × 16 + 1 = 65. Multi-byte characters
        // build up byte by byte before the UTF-8 check at the end.
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    return strictUtf8(decoded);
}

QString SHA1(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString trim(const QString &text)
{
    return text.trimmed();
}

QString unwrap(const QString &text)
{
    // Without this check, a one-character text such as a lone quote would count as both its
    // opening and its closing quote. Mismatched quotes leave the text as it is.
    if (text.size() < 2)
        return text;
    for (QChar quote : {QChar(u'"'), QChar(u'\'')}) {
        if (text.startsWith(quote) && text.endsWith(quote))
            return text.mid(1, text.size() - 2);
    }
    return text;
}

QString normalize(const QString &text)
{
    // Replacements don't overlap, so "a///b" becomes "a//b".
    return QString(text).replace(QLatin1String("//"), QLatin1String("/"));
}

bool isEmail(const QString &text)
{
    return matchesWhole(text, QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"));
}

bool isUrl(const QString &text)
{
    // The path class ends with its hyphen so that it reads as a literal, not as a range.
    return matchesWhole(text, QStringLiteral("http(s)?:\\/\\/([\\w-]+\\.)+[\\w-]+(\\/[\\w .\\/?%&=-]*)?"));
}

bool isIPAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
        }
        // Leading zeros add nothing to the value; more than three other digits exceed 254.
        qsizetype zeros = 0;
        while (zeros < part.size() && part.at(zeros) == u'0')
            ++zeros;
        const QStringView significant = QStringView(part).mid(zeros);
        // An all-zero part leaves an empty rest, which reads as 0 and passes.
        if (significant.size() > 3 || significant.toInt() > 254)
            return false;
    }
    return true;
}

bool isTelephone(const QString &text)
{
    static const QStringList patterns = {
        QStringLiteral("^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$"),
        QStringLiteral("^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\\d)\\d{7}$"),
        QStringLiteral("^1(3[0-2]|5[256]|8[56])\\d{8}$"),
        QStringLiteral("^1((33|53|8[09])[0-9]|349)\\d{7}$"),
        QStringLiteral("^0(10|2[0-5789]|\\d{3})\\d{7,8}$"),
    };
    // The text passes when any one of the patterns matches all of it.
    for (const QString &pattern : patterns) {
        if (matchesWhole(text, pattern))
            return true;
    }
    return false;
}

bool isMobilephone(const QString &text)
{
    return matchesWhole(text, QStringLiteral("^[1-9]\\d{10}$"));
}

bool isChineseName(const QString &text)
{
    return matchesWhole(text, QStringLiteral("(^[\\x{4E00}-\\x{9FA5}]{2,16}$)"));
}

bool isIdentityCard(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Fifteen or eighteen characters: 14 or 17 digits, then a digit or x/X.
    return matchesWhole(text, QStringLiteral("^(\\d{14}|\\d{17})(\\d|[xX])$"));
}

QString substringFromIndex(const QString &text, qsizetype start, const QString &until, qsizetype *endOffset)
{
    if (!startIsInside(text, start))
        return QString();
    // An empty search text is never found (indexOf would find it right at the start).
    const qsizetype found = until.isEmpty() ? -1 : text.indexOf(until, start, Qt::CaseInsensitive);
    // Passing until.size() as the length puts endOffset just past the occurrence.
    return substringUntil(text, start, found, until.size(), endOffset);
}

QString substringFromIndex(const QString &text, qsizetype start, const CharacterSet &until, qsizetype *endOffset)
{
    if (!startIsInside(text, start))
        return QString();
    qsizetype length = 0;
    // The search goes one code point at a time, and endOffset moves past the whole matched code
    // point, which is 2 units for a surrogate pair.
    const qsizetype found = findCharacter(text, start, [&](char32_t c) { return belongs(until, c); }, &length);
    return substringUntil(text, start, found, length, endOffset);
}

qsizetype countFromIndex(const QString &text, qsizetype start, const CharacterSet &set)
{
    if (!startIsInside(text, start))
        return 0;
    qsizetype length = 0;
    const qsizetype found = findCharacter(text, start, [&](char32_t c) { return !belongs(set, c); }, &length);
    // Counts up to the first character outside the set, or to the end. For "aab" with the set {a},
    // start 0 gives 2 and start 2 gives 0.
    return (found < 0 ? text.size() : found) - start;
}

QSizeF sizeWithFontByWidth(const QString &text, const QFont &font, double width)
{
    // The 999999 limit leaves the other dimension unbounded in practice, so only the given width
    // wraps the text.
    return platform::boundingTextSize(text, font, QSizeF(width, 999999));
}

QSizeF sizeWithFontByHeight(const QString &text, const QFont &font, double height)
{
    return platform::boundingTextSize(text, font, QSizeF(999999, height));
}

bool match(const QString &text, const QString &pattern)
{
    const QRegularExpression expression(pattern, kUnicode | QRegularExpression::CaseInsensitiveOption);
    // An invalid pattern is rejected before matching. The match is not anchored and ignores case.
    if (!expression.isValid())
        return false;
    return expression.match(text).hasMatch();
}

QString fromResource(const QString &fileName)
{
    // Splits at the last dot and joins again under ":/", the Qt resource root. The name comes back
    // unchanged, except that a trailing dot is dropped: "notes." opens ":/notes".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    const QString type = dot < 0 ? QString() : fileName.mid(dot + 1);
    QFile file(QStringLiteral(":/") + name + (type.isEmpty() ? QString() : QLatin1Char('.') + type));
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("fromResource: no resource named %1").arg(fileName));
        return QString();
    }
    // A missing resource and one that is not UTF-8 both give null, but they log different
    // messages.
    const QString text = strictUtf8(file.readAll());
    if (text.isNull())
        platform::log(QStringLiteral("fromResource: %1 is not UTF-8 text").arg(fileName));
    return text;
}
