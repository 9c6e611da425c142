/*
 * Parses a strict subset of JSON with a raw cursor over the bytes. read() requires an object or
 * array at the top and nothing but whitespace after it, and readValue() dispatches on the first
 * byte to the reader of each kind. Any unsupported or malformed input returns false up the chain,
 * and read() turns that into nullopt.
 */
#include "platform/foundation/JsonReader.h"

#include "platform/foundation/ValueHelpers.h"

#include <cmath>
#include <map>

namespace platform {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// QJsonDocument keeps every whole number that fits in 64 bits as an integer, -0.0 and 1e2
// included, whatever way it was written.
QVariant numberOf(double d)
{
    // The bounds are ±2^63: -2^63 is exact and included, while 2^63 is excluded since it overflows
    // qint64. So 1e2 becomes qint64 100, and 1.5 stays a double.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
        return QVariant(qint64(d));
    return QVariant(d);
}

} // namespace

// The cursor points into json's own storage, so the byte array must outlive the reader; read()
// keeps the reader local.
JsonReader::JsonReader(const QByteArray &json)
    : m_at(json.constData())
    , m_end(json.constData() + json.size())
{
}

// The cursor's small steps come first and inline: they run for nearly every byte.
inline bool JsonReader::take(char c)
{
    if (m_at == m_end || *m_at != c)
        return false;
    ++m_at;
    return true;
}

inline void JsonReader::skipWhitespace()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
        ++m_at;
}

inline bool JsonReader::skipDigits()
{
    const char *from = m_at;
    while (m_at < m_end && isDigit(*m_at))
        ++m_at;
    return m_at > from;
}

bool JsonReader::readWord(QByteArrayView word)
{
    // The remaining length is checked first, so the comparison never reads past the end; "tru" at
    // the end of the input fails here.
    if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word)
        return false;
    m_at += word.size();
    return true;
}

std::optional<QVariant> JsonReader::read(const QByteArray &json)
{
    JsonReader reader(json);
    reader.skipWhitespace();
    // Scalars at the top level are declined and left to the full parser.
    if (reader.m_at == reader.m_end || (*reader.m_at != '{' && *reader.m_at != '['))
        return std::nullopt;
    QVariant value;
    if (!reader.readValue(&value))
        return std::nullopt;
    reader.skipWhitespace();
    if (reader.m_at != reader.m_end)
        return std::nullopt;
    return value;
}

bool JsonReader::readValue(QVariant *value)
{
    skipWhitespace();
    if (m_at == m_end)
        return false;
    switch (*m_at) {
    case '{':
    case '[': {
        // The check comes before descending, so recursion stops at kJsonNestingLimit open
        // containers.
        if (m_depth == kJsonNestingLimit)
            return false;
        ++m_depth;
        const bool read = *m_at == '{' ? readObject(value) : readArray(value);
        --m_depth;
        return read;
    }
    case '"': {
        QString text;
        if (!readString(&text))
            return false;
        *value = text;
        return true;
    }
    case 't':
        *value = true;
        return readWord("true");
    case 'f':
        *value = false;
        return readWord("false");
    case 'n':
        *value = QVariant::fromValue(nullptr);
        return readWord("null");
    // Any other byte, a stray letter included, goes to readNumber(), which rejects it for lacking
    // a digit.
    default:
        return readNumber(value);
    }
}

bool JsonReader::readObject(QVariant *value)
{
    ++m_at;
    std::map<QString, QVariant> entries;
    skipWhitespace();
    if (!take('}')) {
        do {
            skipWhitespace();
            QString key;
            QVariant item;
            if (m_at == m_end || *m_at != '"' || !readString(&key))
                return false;
            skipWhitespace();
            if (!take(':') || !readValue(&item))
                return false;
            // QJsonDocument keeps the last of repeated keys; such rare texts are left to it.
            if (!entries.try_emplace(std::move(key), std::move(item)).second)
                return false;
            skipWhitespace();
        } while (take(','));
        if (!take('}'))
            return false;
    }
    *value = QVariantMap(std::move(entries));
    return true;
}

bool JsonReader::readArray(QVariant *value)
{
    ++m_at;
    QVariantList items;
    skipWhitespace();
    if (!take(']')) {
        do {
            QVariant item;
            // An empty item as in [1,,2], or a trailing comma before ']', fails in readValue().
            if (!readValue(&item))
                return false;
            items.append(std::move(item));
            skipWhitespace();
        } while (take(','));
        if (!take(']'))
            return false;
    }
    *value = items;
    return true;
}

// Plain runs of the text are converted as a whole; escapes are appended one character each. A
// run that is not well-formed UTF-8 (QJsonDocument refuses those) is declined.
bool JsonReader::readString(QString *text)
{
    ++m_at;
    // run marks the start of the unescaped bytes not yet converted; ascii stays true while all of
    // them are below 0x80, which allows the Latin-1 conversion.
    const char *run = m_at;
    bool ascii = true;
    auto appendRun = [&] {
        const QByteArrayView plain(run, m_at - run);
        if (!ascii && !plain.isValidUtf8())
            return false;
        const QString converted = ascii ? QString::fromLatin1(plain) : QString::fromUtf8(plain);
        if (text->isEmpty())
            *text = converted;
        else
            text->append(converted);
        return true;
    };
    while (m_at < m_end) {
        const uchar c = uchar(*m_at);
        if (c == '"') {
            if (!appendRun())
                return false;
            ++m_at;
            return true;
        }
        if (c == '\\') {
            // The pending run is flushed before the escape so that characters stay in order:
            // "a\nb" gives the run "a", then a newline, then the run "b".
            if (!appendRun() || !readEscape(text))
                return false;
            run = m_at;
        } else if (c < 0x20) {
            return false;
        } else {
            ascii = ascii && c < 0x80;
            ++m_at;
        }
    }
    return false;
}

bool JsonReader::readEscape(QString *text)
{
    if (m_end - m_at < 2)
        return false;
    const char kind = m_at[1];
    m_at += 2;
    switch (kind) {
    case '"': case '\\': case '/':
        text->append(QLatin1Char(kind));
        return true;
    case 'b': text->append(QLatin1Char('\b')); return true;
    case 'f': text->append(QLatin1Char('\f')); return true;
    case 'n': text->append(QLatin1Char('\n')); return true;
    case 'r': text->append(QLatin1Char('\r')); return true;
    case 't': text->append(QLatin1Char('\t')); return true;
    case 'u':
        break;
    default:
        return false;
    }
    if (m_end - m_at < 4)
        return false;
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(m_at[i]);
        if (digit < 0)
            return false;
        unit = char16_t(unit << 4 | digit);
    }
    // Surrogates, paired or alone, are left to the full parser.
    if (QChar::isSurrogate(unit))
        return false;
    m_at += 4;
    text->append(QChar(unit));
    return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, nothing looser.
bool JsonReader::readNumber(QVariant *value)
{
    const char *start = m_at;
    // The optional minus is consumed here; start still includes it for the sign test and the
    // double conversion.
    take('-');
    const char *digits = m_at;
    // A leading 0 is taken alone: in [012] the number ends after the 0, and the array then fails
    // on '1'. A lone '-' fails here.
    if (!take('0') && !skipDigits())
        return false;
    const qsizetype integerDigits = m_at - digits;
    bool whole = true;
    if (take('.')) {
        whole = false;
        if (!skipDigits())
            return false;
    }
    if (take('e') || take('E')) {
        whole = false;
        if (!take('+'))
            take('-');
        if (!skipDigits())
            return false;
    }
    if (whole) {
        // Eighteen digits always fit in 64 bits; longer integers are left to the full parser.
        if (integerDigits > 18)
            return false;
        qint64 n = 0;
        for (const char *p = digits; p < m_at; ++p)
            n = n * 10 + (*p - '0');
        *value = QVariant(*start == '-' ? -n : n);
        return true;
    }
    // The same conversion as QJsonDocument's, which also refuses what overflows or underflows.
    bool ok = false;
    // The whole span, with its sign, fraction and exponent, is converted: "-2.5e1" gives -25.0,
    // which numberOf() stores as qint64 -25.
    const double d = QByteArray::fromRawData(start, m_at - start).toDouble(&ok);
    if (!ok)
        return false;
    *value = numberOf(d);
    return true;
}

} // namespace platform
