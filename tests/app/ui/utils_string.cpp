/*
 * Tests the string helpers: format checks that must match the whole text, URL escaping, SHA-1
 * digests, trimming and unwrapping, membership tests, substring and count scans, pattern search,
 * date parsing, text measuring and resource loading. The free functions are called directly with
 * Qt strings and checked against fixed results, so each table row documents one accepted or
 * rejected input. The tests share no state; only the date test reads the local time zone, and only
 * the measuring test builds a font.
 */
#include "app/ui/NSStringUtility.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// One row of the format table: the check under test, a label for failure output, the input as
// UTF-8 and the expected answer.
struct FormatCase
{
    bool (*test)(const QString &);
    const char *name;
    const char *text;
    bool expected;
};

TEST(UtilsString, FormatTestsMatchTheWholeText)
{
    // Rows near a limit come in pairs: the last IP part 254 passes and 255 fails, a 16-character
    // name passes and 17 fails, an 11-digit mobile number passes and 12 digits fail.
    const FormatCase cases[] = {
        {isEmail, "email", "parent.one+tag@school-1.edu.cn", true},
        {isEmail, "email", "a@b.c", false},
        {isEmail, "email", "a@b.comms", false},
        {isEmail, "email", "x a@b.com", false},           // a match inside is not enough
        {isEmail, "email", "a@b.com\n", false},
        {isUrl, "url", "http://www.example.cn", true},
        {isUrl, "url", "https://a.b/path-1/x y.html?q=1&r=%20", true},
        {isUrl, "url", "ftp://a.b", false},
        {isUrl, "url", "http://localhost", false},
        {isIPAddress, "ip", "192.168.1.254", true},
        {isIPAddress, "ip", "192.168.1.255", false},
        {isIPAddress, "ip", "255.1.1.1", false},
        {isIPAddress, "ip", "1.2.3", false},
        {isIPAddress, "ip", "1..2.3", true},
        {isIPAddress, "ip", "1.2.3.4.5", false},
        {isIPAddress, "ip", "1.2.3.a", false},
        {isIPAddress, "ip", "1.2.3.-1", false},
        {isIPAddress, "ip", "1.2.3.0000000000254", true},
        {isIPAddress, "ip", "1.2.3.99999999999999999999", false},
        {isTelephone, "telephone", "13812345678", true},
        {isTelephone, "telephone", "13412345678", true},
        {isTelephone, "telephone", "18212345678", true},
        {isTelephone, "telephone", "01012345678", true},  // landline with area code 010
        {isTelephone, "telephone", "075512345678", true},
        {isTelephone, "telephone", "12012345678", false},
        {isTelephone, "telephone", "1381234567", false},
        {isMobilephone, "mobile", "19912345678", true},
        {isMobilephone, "mobile", "09912345678", false},
        {isMobilephone, "mobile", "199123456789", false},
        {isChineseName, "name", "张三", true},
        {isChineseName, "name", "张", false},
        {isChineseName, "name", "张三abc", false},
        {isChineseName, "name", "欧阳一二三四五六七八九十一二三四", true},   // 16
        {isChineseName, "name", "欧阳一二三四五六七八九十一二三四五", false}, // 17
        {isIdentityCard, "idcard", "11010519491231002X", true},
        {isIdentityCard, "idcard", "110105194912310021", true},
        {isIdentityCard, "idcard", "110105491231002", true},
        {isIdentityCard, "idcard", "11010519491231002x", true},
        {isIdentityCard, "idcard", "1101051949123100", false},
        {isIdentityCard, "idcard", "11010519491231002Y", false},
        {isIdentityCard, "idcard", "", false},
    };
    // Inputs are decoded from UTF-8, so the non-ASCII rows reach the check as the characters
    // written.
    for (const FormatCase &c : cases)
        EXPECT_EQ(c.test(QString::fromUtf8(c.text)), c.expected) << c.name << ": " << c.text;
}

TEST(UtilsString, EscapingRoundTripsAndKnownValues)
{
    // Every reserved character is escaped, while ~, -, . and _ stay as written.
    EXPECT_EQ(URLEncoding(QStringLiteral("a b!*'();:@&=+$,/?%#[]~-._")),
              QStringLiteral("a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~-._"));
    // Non-ASCII text is escaped byte by byte from its UTF-8 form, so one character gives three
    // escapes.
    EXPECT_EQ(URLEncoding(QStringLiteral("家")), QStringLiteral("%E5%AE%B6"));

    // Decoding turns + into a space as well as %20.
    EXPECT_EQ(URLDecoding(QStringLiteral("a+b%20c")), QStringLiteral("a b c"));
    EXPECT_EQ(URLDecoding(QStringLiteral("%E5%AE%B6")), QStringLiteral("家"));
    EXPECT_EQ(URLDecoding(QStringLiteral("")), QStringLiteral(""));
    // A lone %, a short or non-hex escape, or bytes that do not form whole UTF-8 sequences give a
    // null string, not a partial result; an empty input gives an empty string that is not null.
    for (const char *bad : {"%", "%4", "%zz", "%FF", "%E5%AE"})
        EXPECT_TRUE(URLDecoding(QString::fromLatin1(bad)).isNull()) << bad;

    const QString text = QStringLiteral("家长 & 孩子?");
    EXPECT_EQ(URLDecoding(URLEncoding(text)), text);
}

TEST(UtilsString, Sha1OfUtf8Bytes)
{
    // The digest is returned as forty lowercase hex characters.
    EXPECT_EQ(SHA1(QStringLiteral("")), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(SHA1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Three bytes per character: the digest of E4 B8 AD E6 96 87.
    EXPECT_EQ(SHA1(QStringLiteral("中文")), QStringLiteral("7be2d2d20c106eee0836c9bc2b939890a78e8fb3"));
}

TEST(UtilsString, TrimUnwrapNormalize)
{
    // trim removes spaces, tabs and line ends at both ends, and whitespace-only text becomes
    // empty.
    EXPECT_EQ(trim(QStringLiteral(" \n\t ")), QStringLiteral(""));
    EXPECT_EQ(trim(QStringLiteral("  a b\r\n")), QStringLiteral("a b"));
    // unwrap strips one pair of matching quotes only; a lone quote or a mismatched pair is left as
    // it is.
    const struct { const char *in; const char *out; } unwraps[] = {
        {"\"\"", ""}, {"'", "'"}, {"\"a\"", "a"}, {"'a'", "a"}, {"\"a'", "\"a'"}, {"a", "a"},
    };
    for (const auto &u : unwraps)
        EXPECT_EQ(unwrap(QString::fromLatin1(u.in)), QString::fromLatin1(u.out)) << u.in;
    // Each run of slashes loses one slash rather than shrinking to one: three become two, and two
    // become one.
    EXPECT_EQ(normalize(QStringLiteral("a///b//c")), QStringLiteral("a//b/c"));
}

TEST(UtilsString, MembershipTests)
{
    const QString abc = QStringLiteral("ABC");
    EXPECT_FALSE(isValueOf(abc, {}));
    EXPECT_FALSE(isValueOf(abc, {abc}));
    EXPECT_FALSE(isValueOf(abc, {QVariant(42), QVariant()}));
    EXPECT_TRUE(isValueOf(abc, {abc, QStringLiteral("x")}));
    EXPECT_TRUE(isValueOf(abc, {QStringLiteral("abc")}));
    // The third argument makes the comparison exact in case, so 'abc' no longer matches 'ABC'.
    EXPECT_FALSE(isValueOf(abc, {QStringLiteral("abc")}, true));

    EXPECT_TRUE(matchAnyOf(abc, {QStringLiteral("x"), QStringLiteral("abc")}));
    EXPECT_FALSE(matchAnyOf(abc, {QStringLiteral("abcd")}));
    EXPECT_TRUE(empty(QStringLiteral("")));
    // notEmpty does not trim: a single space counts as content.
    EXPECT_TRUE(notEmpty(QStringLiteral(" ")));
}

TEST(UtilsString, SubstringsAndCounts)
{
    const QString text = QStringLiteral("key=value;rest");
    qsizetype end = -1;
    // From index 4 the text up to ';' (at 9) is returned, and end is set just past the stop text,
    // at 10.
    EXPECT_EQ(substringFromIndex(text, 4, QStringLiteral(";"), &end), QStringLiteral("value"));
    EXPECT_EQ(end, 10);
    // The stop text is found ignoring case: 'VALUE' at 4 ends the result after 'key=', and end
    // becomes 4 + 5 = 9.
    EXPECT_EQ(substringFromIndex(text, 0, QStringLiteral("VALUE"), &end), QStringLiteral("key="));
    EXPECT_EQ(end, 9);
    // When the stop text is not found, the rest of the text is returned and end is the text's
    // size.
    EXPECT_EQ(substringFromIndex(text, 10, QStringLiteral("#"), &end), QStringLiteral("rest"));
    EXPECT_EQ(end, text.size());
    EXPECT_EQ(substringFromIndex(QStringLiteral("abc"), 1, QStringLiteral(""), &end), QStringLiteral("bc"));
    EXPECT_EQ(end, 3) << "an empty search text is not found";

    end = -1;
    // A start at or past the end, a null text or a negative start gives a null result and leaves
    // end untouched, still -1.
    EXPECT_TRUE(substringFromIndex(text, text.size(), QStringLiteral(";"), &end).isNull());
    EXPECT_TRUE(substringFromIndex(QString(), 0, QStringLiteral(";"), &end).isNull());
    EXPECT_TRUE(substringFromIndex(text, -1, QStringLiteral(";"), &end).isNull());
    EXPECT_EQ(end, -1);

    // With a character set the scan stops at the first member: '=' at 3 ends 'key', and end is 4,
    // just past the separator.
    const CharacterSet separators = [](char32_t c) { return c == U';' || c == U'='; };
    EXPECT_EQ(substringFromIndex(text, 0, separators, &end), QStringLiteral("key"));
    EXPECT_EQ(end, 4);
    const CharacterSet lowerLetters = [](char32_t c) { return c >= U'a' && c <= U'z'; };
    // countFromIndex counts the run of members from the start: 'key' gives 3 before '=', and
    // 'rest' from 10 gives 4.
    EXPECT_EQ(countFromIndex(text, 0, lowerLetters), 3);
    EXPECT_EQ(countFromIndex(QStringLiteral("ABc1"), 0, lowerLetters), 3);  // ignores case
    EXPECT_EQ(countFromIndex(text, 10, lowerLetters), 4);
    // A start beyond the text counts nothing.
    EXPECT_EQ(countFromIndex(text, 99, lowerLetters), 0);
}

TEST(UtilsString, PatternSearchAndDates)
{
    // match searches inside the text and ignores case: 'world' is found within 'Hello World'.
    EXPECT_TRUE(match(QStringLiteral("Hello World"), QStringLiteral("world")));
    EXPECT_FALSE(match(QStringLiteral("Hello"), QStringLiteral("x+")));
    // An invalid pattern gives false rather than an error.
    EXPECT_FALSE(match(QStringLiteral("Hello"), QStringLiteral("([")));

    // Parsing needs both a date and a time part; fractional seconds are accepted.
    const QDateTime read = date(QStringLiteral("2024-03-01 08:00:00.123"));
    ASSERT_TRUE(read.isValid());
    const QDateTime gmt(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc());
    EXPECT_EQ(gmt.secsTo(read), QDateTime::currentDateTime().offsetFromUtc() + 3600);
    // A date without a time, or an out-of-range month, gives an invalid QDateTime.
    EXPECT_FALSE(date(QStringLiteral("2024-03-01")).isValid());
    EXPECT_FALSE(date(QStringLiteral("2024-13-01 08:00:00")).isValid());
}

TEST(UtilsString, MeasuringWrapsAtTheWidth)
{
    QFont font;
    font.setPixelSize(15);
    // Words too long for a line break between characters.
    for (const QString &text : {QStringLiteral("一段需要换行的很长很长很长很长很长很长很长很长的文字"),
                                QString(60, QLatin1Char('8')),
                                QStringLiteral("https://www.example.cn/school/notice/index-2024-term-one.html")}) {
        SCOPED_TRACE(text.toStdString());
        // The height of sizeWithFontByHeight serves as the one-line height that the wrapped result
        // is compared with.
        const QSizeF oneLine = sizeWithFontByHeight(text, font, 100);
        const QSizeF wrapped = sizeWithFontByWidth(text, font, 100);
        // Wrapping must use most of the 100-pixel width, more than 80, without going past it, and
        // the height must exceed two single lines, so even the digit run and the address, which
        // hold no spaces, break between characters.
        EXPECT_GT(wrapped.width(), 80);
        EXPECT_LE(wrapped.width(), 100);
        EXPECT_GT(wrapped.height(), 2 * oneLine.height());
    }
}

TEST(UtilsString, MissingResourceIsNull)
{
    // A missing file gives a null string, with or without an extension.
    EXPECT_TRUE(fromResource(QStringLiteral("no-such-file.txt")).isNull());
    EXPECT_TRUE(fromResource(QStringLiteral("no-such-file")).isNull());
}

} // namespace
