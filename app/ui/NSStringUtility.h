#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Small stateless text operations. Format tests match only when the pattern matches the whole
// text; patterns are Unicode-aware (\d and \w take every script's digits and letters).

// Tells whether a character (a code point) belongs to a set.
using CharacterSet = std::function<bool(char32_t)>;

QByteArray data(const QString &text);
// The first 19 characters read as "yyyy-MM-dd HH:mm:ss" in GMT, moved forward by the local
// zone's current offset plus one hour. An invalid date when the text does not fit the format.
QDateTime date(const QString &text);
bool empty(const QString &text);
bool notEmpty(const QString &text);

// True at the first text element that differs from the text (non-text elements are skipped).
bool isValueOf(const QString &text, const QVariantList &array);
bool isValueOf(const QString &text, const QVariantList &array, bool caseInsens);
// True at the first element equal to the text, ignoring case.
bool matchAnyOf(const QString &text, const QStringList &array);

// Percent-escapes everything but letters, digits and "-._~" (UTF-8 bytes, upper-case hex).
QString URLEncoding(const QString &text);
// "+" becomes a blank, then percent escapes are decoded as UTF-8; null on a malformed escape
// or bytes that are not UTF-8.
QString URLDecoding(const QString &text);
// 40 lower-case hex digits of the SHA-1 digest of the text's UTF-8 bytes.
QString SHA1(const QString &text);
QString trim(const QString &text);
// Drops one pair of surrounding double or single quotes.
QString unwrap(const QString &text);
// Every "//" becomes "/" in one left-to-right pass.
QString normalize(const QString &text);

bool isEmail(const QString &text);
bool isUrl(const QString &text);
// Four dot-separated parts of digits only (an empty part passes), each at most 254.
bool isIPAddress(const QString &text);
bool isTelephone(const QString &text);
bool isMobilephone(const QString &text);
bool isChineseName(const QString &text);
bool isIdentityCard(const QString &text);

// From `start` up to the first occurrence of `until` (ignoring case), or to the end when there is
// none; `endOffset` receives the index just past the occurrence (or the length). Null when the
// text is empty or `start` is not below its length; `endOffset` is then left alone.
QString substringFromIndex(const QString &text, qsizetype start, const QString &until,
                           qsizetype *endOffset = nullptr);
QString substringFromIndex(const QString &text, qsizetype start, const CharacterSet &until,
                           qsizetype *endOffset = nullptr);
// How many characters from `start` on belong to the set.
qsizetype countFromIndex(const QString &text, qsizetype start, const CharacterSet &set);

// Size of the text in the font, wrapped at word boundaries within the given width (or height).
QSizeF sizeWithFontByWidth(const QString &text, const QFont &font, double width);
QSizeF sizeWithFontByHeight(const QString &text, const QFont &font, double height);

// True when the case-insensitive pattern is found anywhere in the text; false for a bad pattern.
bool match(const QString &text, const QString &pattern);

// The UTF-8 contents of the named application resource ("name.ext"); null when it is missing
// or not UTF-8.
QString fromResource(const QString &fileName);

// The device identifiers kept in the keychain: the parent variant (item "com.kova.epzanqp") and
// the student/teacher variant ("com.kova.epzanqst"). The first call stores the vendor
// identifier; later calls return the stored text.
QString getUUIDkp();
QString getUUIDst();
