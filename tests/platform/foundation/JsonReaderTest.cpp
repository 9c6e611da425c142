/*
 * JsonReader::read is held against Qt's QJsonDocument parser. For plain texts it must return the
 * same variant as Qt. For all other texts, whether valid or broken, it must decline with an empty
 * optional, and jsonToVariant must then give Qt's answer and ok flag. sameVariant does the
 * comparing, and kJsonNestingLimit bounds the accepted depth.
 */
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/ValueHelpers.h"
#include "support/SameVariant.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace platform;
using testsupport::sameVariant;

// With ok false, value stays an invalid QVariant, matching what a refused text should yield.
struct QtAnswer
{
    bool ok = false;
    QVariant value;
};

// What the full parser makes of a text, as jsonToVariant converts it.
QtAnswer qtAnswer(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return {true, doc.toVariant()};
}

// For example, nested(3) gives "[[[1]]]", with depth equal to the bracket count.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + "1" + QByteArray(depth, ']');
}

std::string shown(const QByteArray &json)
{
    // Percent-encodes the first 100 bytes while keeping JSON punctuation, so control bytes and
    // non-ASCII show readably in the trace.
    return json.left(100).toPercentEncoding(" {}[]\":,\\").toStdString();
}

TEST(JsonReader, ReadsPlainJsonExactlyAsQtDoes)
{
    // The last two texts sit exactly at the nesting limit: the object adds one level to limit - 1
    // arrays.
    const QByteArray texts[] = {
        R"({"code":200,"data":{"bulid_no":1,"is_force":0},"msg":""})",
        R"({"code":1,"data":null,"msg":"登录已过期，请重新登录"})",
        R"({"code":200,"data":{"list":[{"id":12,"name":"三年级（2）班","logo":"https://a.b/c.png?x=1&y=2"},)"
        R"({"id":13,"name":"","logo":null}],"total":2,"more":false},"msg":"成功"})",
        "{}", "[]", "[{}]", "[[[]]]", R"({"a":[],"b":{}})",
        R"({"b":1,"a":2,"B":3,"":4,"ab":5,"中":6})",
        R"(["\" \\ \/ \b \f \n \r \t", "\"", "x\\"])",
        R"(["\u0041\u00e9\u4E2D\uffff\uFFFE\u0000", "a\u000Ab", "\u20ac\u00Ff"])",
        R"({"k\u00e9y\n":1, "\t":2})",
        "[0,-0,1,-1,7,2147483648,-2147483649,123456789012345678,-123456789012345678,999999999999999999]",
        "[2.5,-0.0,0.0,1.0,1.10,1e2,1E+2,1e-0,0.1e1,-1.5e-3,1e-310,5e-324,1.7976931348623157e308]",
        "[9223372036854775807.0,-9223372036854775808.0,9223372036854774784.0,-9223372036854777856.0,"
        "4611686018427387904.0,9007199254740993.0,1.0000000000000000000001,1e0000000000000000002]",
        " \t\r\n{ \"a\" \t:\r\n[ 1 , true ,false,null, -2.5e1 ] , \"b\" : \"x\" ,\"c\":{ }}\n\t ",
        "[null,true,false]", R"({"n":null,"t":true,"f":false})",
        "[\"é中😀\", \"\xef\xbf\xbf\", \"\x7f\", \"\xf4\x8f\xbf\xbf\"]",
        nested(kJsonNestingLimit), "{\"a\":" + nested(kJsonNestingLimit - 1) + "}",
    };
    for (const QByteArray &json : texts) {
        SCOPED_TRACE(shown(json));
        const QtAnswer qt = qtAnswer(json);
        ASSERT_TRUE(qt.ok);
        const std::optional<QVariant> read = JsonReader::read(json);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(sameVariant(*read, qt.value));
        // Both fragment settings must agree, since every accepted text here is a container.
        for (const bool allowFragments : {false, true}) {
            bool ok = false;
            EXPECT_TRUE(sameVariant(jsonToVariant(json, &ok, allowFragments), qt.value));
            EXPECT_TRUE(ok);
        }
    }
}

// Right or wrong, what the reader declines is read or refused by the full parser as before.
TEST(JsonReader, DeclinesEverythingElseAndLeavesItToQt)
{
    const QByteArray texts[] = {
        // Read by Qt: repeated keys, a byte order mark, surrogate escapes, raw control characters,
        // unknown escapes, integers of 19 digits or more, looser numbers.
        R"({"a":1,"a":2})", R"({"a":{"b":1,"b":[2]}})", "\xef\xbb\xbf{\"a\":1}",
        R"(["\uD83D\uDE00"])", R"(["\uD800"])", R"(["x\udc00"])",
        "[\"a\tb\"]", "[\"\x01\"]", "[\"\x1f\"]", R"(["\U0041"])", R"(["\a"])",
        "[1234567890123456789]", "[-1234567890123456789]", "[9223372036854775807]",
        "[9223372036854775808]", "[-9223372036854775809]", "[123456789012345678901234567890]",
        "[.5]", "[1.]", "[-.5]",
        // Refused by Qt: invalid UTF-8, broken texts, trailing garbage, not a container.
        "[\"\x80\"]", "[\"\xc0\x80\"]", "[\"\xc1\xbf\"]", "[\"\xe0\x80\xaf\"]", "[\"\xed\xa0\x80\"]",
        "[\"\xf0\x8f\xbf\xbf\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xe4\xb8\"]", "[\"\xff\"]", "[\"\xe4\xb8\"",
        R"(["\u12"])", R"(["\u12G4"])", R"(["\)", R"(["abc)", "[1] x", "[1][2]", QByteArray("[1]\0", 4),
        "[1,]", R"({"a":1,})", "[01]", "[-]", "[+1]", "[1e]", "[1e+]", "[1.e1]", "[1e400]", "[-1e-400]",
        "[tru]", "[True]", "[nul]", "[NaN]", "[Infinity]", "{a:1}", R"({"a" 1})", R"({"a":})", R"({1:2})",
        "[1 2]", "[", "{", "]", "[}", "{]", "\f[]", "[\v1]", "",  "   ", "3", R"("x")", "true", "null",
    };
    for (const QByteArray &json : texts) {
        SCOPED_TRACE(shown(json));
        EXPECT_FALSE(JsonReader::read(json).has_value());
        const QtAnswer qt = qtAnswer(json);
        // ok starts as the opposite of Qt's answer, so the check proves jsonToVariant sets it
        // either way.
        bool ok = !qt.ok;
        EXPECT_TRUE(sameVariant(jsonToVariant(json, &ok), qt.value));
        EXPECT_EQ(ok, qt.ok);
    }
    // Too deep for the program, though not for Qt's parser: refused by jsonToVariant's own check.
    EXPECT_FALSE(JsonReader::read(nested(kJsonNestingLimit + 1)).has_value());
    // The wrapping object adds one level, giving limit + 1 in total.
    EXPECT_FALSE(JsonReader::read("{\"a\":" + nested(kJsonNestingLimit) + "}").has_value());
}

} // namespace
