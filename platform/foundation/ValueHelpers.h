#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The "%@" text of a value: nil (invalid) -> "(null)", JSON null -> "<null>", number ->
// decimal text (integers without a fraction), text as is, bool -> "1"/"0", data as
// "<0a0b0c0d 0e>", a date as "yyyy-MM-dd HH:mm:ss +0000", arrays "(...)" and dictionaries
// "{ key = value; }" on indented lines.
QString describe(const QVariant &value);
// The text as a quoted JSON string: quotes, backslashes and control characters escaped, so that
// it stays valid JSON whatever it holds.
QString jsonQuoted(const QString &text);
// A text as is, a number as its describe() text; anything else gives the null text.
QString scalarText(const QVariant &value);

// Integer value of a number or a text, with the phone's text rule: leading blanks, an optional
// sign, then digits (stopping at the first non-digit); anything else gives 0. Other types give 0.
qint64 integerValue(const QVariant &value);
// The 32-bit truncation of integerValue for numbers; a text saturates at the 32-bit limits.
int intValue(const QVariant &value);
double doubleValue(const QVariant &value);
// Bool value of a number or text (text: "Y"/"y"/"T"/"t" or a non-zero leading integer).
bool boolValue(const QVariant &value);

// The value of a hexadecimal digit of either case, or -1 for any other character.
int hexDigitValue(char c);

bool isNil(const QVariant &value);            // invalid
bool isNull(const QVariant &value);           // JSON null
bool isNumber(const QVariant &value);
bool isString(const QVariant &value);
bool isDictionary(const QVariant &value);
bool isArray(const QVariant &value);

// JSON text <-> QVariant (objects as QVariantMap, arrays as QVariantList, null as nullptr,
// integers as qint64, other numbers as double). The text must be an object or an array unless
// allowFragments is set; anything else gives nil and *ok = false. Text nested deeper than
// kJsonNestingLimit arrays and objects is refused the same way, with a log line: no message the
// program reads comes near that, and deep values are costly to describe and walk.
constexpr int kJsonNestingLimit = 64;
QVariant jsonToVariant(const QByteArray &json, bool *ok = nullptr, bool allowFragments = false);
QByteArray variantToJson(const QVariant &value, bool compact = true);

} // namespace platform
