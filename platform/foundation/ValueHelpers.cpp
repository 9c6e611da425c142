/*
 * Turns loosely typed QVariant values into the numbers, truth values and texts other code reads,
 * and converts JSON text into variants and back. isIntegerType and isRealType group the many
 * QMetaType number kinds. integerOfNumber, integerOfText and doubleOfText then read a number, or
 * the numeric prefix of a text, as a qint64 or a double, and clampedInteger and integerOfText stop
 * at the 64-bit limits rather than overflowing. describe() writes scalars directly and hands
 * arrays and dictionaries to appendNested, which recurses while appending to one string.
 * jsonToVariant measures nesting before parsing. Both JSON directions pass a lone value through a
 * one-element array because QJsonDocument holds only an object or an array.
 */
#include "platform/foundation/ValueHelpers.h"

#include "platform/foundation/Log.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Char, SChar and UChar count as integers, so describe() prints a char variant as its code, 'A' as
// "65".
bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isRealType(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// 9223372036854775807.0 rounds to 2^63, so the first test catches every value too large for
// qint64. NaN gives 0, 1e19 gives the maximum, and -2.7 gives -2.
qint64 clampedInteger(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d); // toward zero
}

qint64 integerOfNumber(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isRealType(type))
        return clampedInteger(value.toDouble());
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return qint64(value.toULongLong());
    return value.toLongLong();
}

qsizetype skipBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Leading blanks, an optional sign, then digits; saturates at the 64-bit limits.
qint64 integerOfText(const QString &text, bool *overflow = nullptr)
{
    // A negative number may reach one more than the positive maximum, so "-9223372036854775808"
    // gives the minimum exactly. The test keeps magnitude * 10 + digit within limit. Once a digit
    // would pass it, later digits are read but ignored and the result is the limit, so
    // "99999999999999999999" gives the maximum. " +42x" gives 42, and text without digits gives 0.
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const quint64 digit = quint64(c.unicode() - '0');
        if (!saturated && magnitude <= (limit - digit) / 10)
            magnitude = magnitude * 10 + digit;
        else
            saturated = true;
    }
    if (saturated)
        magnitude = limit;
    if (overflow)
        *overflow = saturated;
    // Negated in unsigned arithmetic, so a magnitude of 2^63 becomes the qint64 minimum without
    // signed overflow.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The longest prefix that reads as a decimal number: sign, digits, fraction, exponent.
double doubleOfText(const QString &text)
{
    // For example, " -.5e3kg" reads a sign, no digits, a point, "5", then "e3", giving "-.5e3",
    // which is written as "-0.5e3" and read as -500. An exponent with no digits is left out, so
    // "7e" gives 7, and a lone "." or "-" gives 0.
    qsizetype i = skipBlanks(text);
    const qsizetype start = i;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return 0;
    qsizetype end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    QString number = text.mid(start, end - start);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    if (number.startsWith(QLatin1Char('.')) || number.startsWith(QLatin1String("-.")) || number.startsWith(QLatin1String("+.")))
        number.insert(number.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    return number.toDouble();
}

QString describeReal(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Whole numbers below 1e15 print without a fraction, so 3.0 prints as "3". The rest use the
    // shortest text that reads back to the same double, so 0.1 gives "0.1".
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString describeData(const QByteArray &data)
{
    // Groups of eight hex digits, four bytes each, joined by spaces. No bytes give "<>".
    const QByteArray hex = data.toHex();
    QString out = QStringLiteral("<");
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i)
            out += QLatin1Char(' ');
        out += QString::fromLatin1(hex.mid(i, 8));
    }
    return out + QLatin1Char('>');
}

QString quotedIfNeeded(const QString &text)
{
    // Plain only when the text is non-empty and made only of letters, digits, '_' and '.', so "a
    // b" and the empty text are both quoted.
    bool plain = !text.isEmpty();
    for (QChar c : text)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'));
    if (plain)
        return text;
    QString escaped = text;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    // Only backslash, quote and newline are escaped.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void appendIndent(QString &out, int depth)
{
    out.append(QString(4 * depth, QLatin1Char(' ')));
}

// Written into one text as it goes: building each level's text and copying it into the level
// above made deep values cost far more than their size.
void appendNested(QString &out, const QVariant &value, int depth)
{
    // A list of 1 and 2 at depth 0 becomes the lines "(", "    1,", "    2" and ")". An empty list
    // becomes "(" and ")" on two lines, since the closing line is always written.
    if (isArray(value)) {
        const QVariantList list = value.toList();
        out.append(QLatin1String("(\n"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out.append(QLatin1String(",\n"));
            appendIndent(out, depth + 1);
            appendNested(out, list.at(i), depth + 1);
        }
        if (!list.isEmpty())
            out.append(QLatin1Char('\n'));
        appendIndent(out, depth);
        out.append(QLatin1Char(')'));
        return;
    }
    if (isDictionary(value)) {
        const QVariantMap map = value.toMap();
        out.append(QLatin1String("{\n"));
        // Entries follow QVariantMap's sorted key order, and each one ends with ";" and a new
        // line, the last one too.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            appendIndent(out, depth + 1);
            out.append(quotedIfNeeded(it.key())).append(QLatin1String(" = "));
            appendNested(out, it.value(), depth + 1);
            out.append(QLatin1String(";\n"));
        }
        appendIndent(out, depth);
        out.append(QLatin1Char('}'));
        return;
    }
    // Texts inside collections are quoted unless they are a plain word.
    out.append(depth > 0 && isString(value) ? quotedIfNeeded(value.toString()) : describe(value));
}

// How deep arrays and objects nest in a JSON text, read in one pass without parsing it.
// An object or array needs no wrapping to be read as a fragment.
bool startsWithContainer(const QByteArray &json)
{
    // Only the first non-blank byte decides. Empty or all-blank text gives false and takes the
    // wrapping path.
    for (const char c : json) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{' || c == '[';
    }
    return false;
}

int nestingDepth(const QByteArray &json)
{
    // Brackets inside strings are not counted, and a backslash in a string skips the next byte so
    // that \" does not end the string. For example, {"a":[[1]],"b":"[["} gives 3.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

QVariant fromJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QVariant::fromValue(nullptr);
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const QVariant v = value.toVariant(); // keeps integers as qint64
        // 3 stays a qint64, while 3.5 becomes a double.
        return v.typeId() == QMetaType::LongLong ? v : QVariant(value.toDouble());
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        // Read through const iterators: the others would copy the parsed document first.
        const QJsonArray array = value.toArray();
        QVariantList list;
        list.reserve(array.size());
        for (auto it = array.constBegin(); it != array.constEnd(); ++it)
            list.append(fromJsonValue(*it));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), fromJsonValue(it.value()));
        return map;
    }
    default:
        return QVariant();
    }
}

QJsonValue toJsonValue(const QVariant &value)
{
    // Nil and JSON null both become null. Byte arrays go out as UTF-8 text rather than base64,
    // dates as UTC ISO text, and any other type as its toString() text.
    if (!value.isValid() || isNull(value))
        return QJsonValue(QJsonValue::Null);
    if (isArray(value)) {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(toJsonValue(item));
        return array;
    }
    if (isDictionary(value)) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJsonValue(it.value()));
        return object;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isIntegerType(value.typeId()))
        return QJsonValue(integerOfNumber(value));
    if (isRealType(value.typeId()))
        return value.toDouble();
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    return value.toString();
}

} // namespace

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    const int type = value.typeId();
    if (type == QMetaType::Nullptr)
        return QStringLiteral("<null>");
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Unsigned kinds print through toULongLong, so 18446744073709551615 keeps its full value
    // rather than turning negative.
    if (isIntegerType(type))
        return type == QMetaType::ULongLong || type == QMetaType::ULong || type == QMetaType::UInt
                   ? QString::number(value.toULongLong())
                   : QString::number(value.toLongLong());
    if (isRealType(type))
        return describeReal(value.toDouble());
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::QByteArray)
        return describeData(value.toByteArray());
    if (type == QMetaType::QDateTime)
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    if (isArray(value) || isDictionary(value)) {
        QString out;
        appendNested(out, value, 0);
        return out;
    }
    return value.toString();
}

QString scalarText(const QVariant &value)
{
    // Bools print as "1" or "0", since isNumber counts Bool.
    if (isString(value))
        return value.toString();
    if (isNumber(value))
        return describe(value);
    return QString();
}

// Numbers are cut toward zero and texts are read by integerOfText. Both 12.9 and "  12.9" give 12,
// true gives 1, and dates, data or collections give 0.
qint64 integerValue(const QVariant &value)
{
    if (isNumber(value))
        return integerOfNumber(value);
    if (isString(value))
        return integerOfText(value.toString());
    return 0;
}

int intValue(const QVariant &value)
{
    if (isString(value)) {
        // Text saturates at the 32-bit limits, as the phone's text rule does.
        const qint64 v = integerOfText(value.toString());
        // For example, "3000000000" gives 2147483647.
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return int(integerValue(value));
}

double doubleValue(const QVariant &value)
{
    // Bool is taken first so it gives exactly 1 or 0. A text reads its longest numeric prefix, so
    // "1e3x" gives 1000.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumber(value))
        return value.toDouble();
    if (isString(value))
        return doubleOfText(value.toString());
    return 0;
}

bool boolValue(const QVariant &value)
{
    if (isNumber(value))
        return isRealType(value.typeId()) ? value.toDouble() != 0 : integerOfNumber(value) != 0;
    if (!isString(value))
        return false;
    const QString text = value.toString();
    const qsizetype i = skipBlanks(text);
    // Only the first non-blank character is checked here, so "true" and " yes" are true. Otherwise
    // the leading integer decides, so "no" and "0x1" are false and "-3" is true.
    if (i < text.size() && QStringLiteral("YyTt").contains(text.at(i)))
        return true;
    return integerOfText(text) != 0;
}

bool isNil(const QVariant &value)
{
    return !value.isValid();
}

bool isNull(const QVariant &value)
{
    return value.typeId() == QMetaType::Nullptr;
}

bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Bool || isIntegerType(type) || isRealType(type);
}

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isDictionary(const QVariant &value)
{
    // A QVariantHash counts as a dictionary and a QStringList as an array, so callers read both
    // through toMap() and toList().
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

bool isArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QVariant jsonToVariant(const QByteArray &json, bool *ok, bool allowFragments)
{
    // The depth is checked before parsing, so an overly deep text never reaches the parser.
    if (nestingDepth(json) > kJsonNestingLimit) {
        log(QStringLiteral("JSON: refused a text nested deeper than %1 levels (%2 bytes)").arg(kJsonNestingLimit).arg(json.size()));
        if (ok)
            *ok = false;
        return QVariant();
    }
    QJsonParseError error;
    QVariant result;
    if (allowFragments && !startsWithContainer(json)) {
        // Wrapping a lone value in an array lets the parser read it.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "\n]", &error);
        if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
            result = fromJsonValue(doc.array().at(0));
        else
            error.error = QJsonParseError::IllegalValue;
    } else {
        // Reached for objects and arrays, and for any text when allowFragments is false.
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        // Qt's own conversion gives the same values (integers as qint64, null as nullptr) faster.
        if (error.error == QJsonParseError::NoError)
            result = doc.toVariant();
    }
    if (ok)
        *ok = error.error == QJsonParseError::NoError;
    return error.error == QJsonParseError::NoError ? result : QVariant();
}

QByteArray variantToJson(const QVariant &value, bool compact)
{
    const QJsonDocument::JsonFormat format = compact ? QJsonDocument::Compact : QJsonDocument::Indented;
    const QJsonValue json = toJsonValue(value);
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(format);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(format);
    // A lone value: written as the only element of an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // mid drops the brackets, so 5 is written as "[5]" and returned as "5". Lone values are always
    // compact, whatever compact says.
    return wrapped.mid(1, wrapped.size() - 2);
}

QString jsonQuoted(const QString &text)
{
    const auto needsEscape = [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; };
    // Text with nothing to escape is wrapped in quotes without a character loop.
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return u'"' + text + u'"';
    QString quoted;
    quoted.reserve(text.size() + 8);
    quoted += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted.append(u'\\').append(c);
        else if (c.unicode() < 0x20)
            quoted.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            quoted.append(c);
    }
    quoted += u'"';
    return quoted;
}

} // namespace platform
