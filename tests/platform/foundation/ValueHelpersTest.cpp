/*
 * Tests the value helpers that turn variants into integers, booleans, doubles and text, describe's
 * bracketed text form, and the JSON reader and writer with its nesting limit. The cases fix the
 * edge rules: clamping, truncation, when text counts as true, which top-level values are refused,
 * and how deep JSON is counted.
 */
#include "platform/foundation/ValueHelpers.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(ValueHelpers, IntegerValueOfNumbersAndTexts)
{
    // Leading white space and a sign are taken, with digits read up to the first other character.
    // A sign cut off by a space gives 0, and text past the range clamps to qint64's limits.
    // Doubles truncate toward zero (3.9 to 3, -3.9 to -3), while lists, nulls and byte arrays give
    // 0, even "5" held as bytes.
    const struct { QVariant in; qint64 out; } cases[] = {
        {QStringLiteral("  -12abc"), -12}, {QStringLiteral("abc"), 0}, {QStringLiteral(" +7"), 7},
        {QStringLiteral("\t\n42"), 42}, {QStringLiteral("- 3"), 0}, {QStringLiteral(""), 0},
        {QStringLiteral("99999999999999999999"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("-99999999999999999999"), std::numeric_limits<qint64>::min()},
        {3.9, 3}, {-3.9, -3}, {true, 1}, {qint64(1) << 40, qint64(1) << 40},
        {QVariant(), 0}, {QVariant::fromValue(nullptr), 0}, {QVariantList{1}, 0}, {QByteArray("5"), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(integerValue(c.in), c.out) << describe(c.in).toStdString();
    // Text past int's range clamps to its maximum.
    EXPECT_EQ(intValue(QStringLiteral("99999999999")), std::numeric_limits<int>::max());
    // A qint64 of 2^32+5 gives 5, so a number already held as an integer is cut to its low 32 bits
    // instead of clamped.
    EXPECT_EQ(intValue(QVariant(qint64(1) << 32 | 5)), 5);
}

TEST(ValueHelpers, DescribeGivesThePercentAtText)
{
    // Whole doubles drop their fraction, bytes are printed as hex in groups of four, and dates are
    // printed in UTC with +0000. Lists use parentheses and maps use "key = value;", each level
    // indented four spaces, and text with a space is quoted.
    const struct { QVariant in; const char *out; } cases[] = {
        {QVariant(), "(null)"}, {QVariant::fromValue(nullptr), "<null>"}, {3.0, "3"}, {2.5, "2.5"},
        {0.1, "0.1"}, {-7, "-7"}, {true, "1"}, {QStringLiteral("text"), "text"},
        {QByteArray("\x01\x02\x03\x04\x05", 5), "<01020304 05>"},
        {QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), "1970-01-01 00:00:00 +0000"},
        {QVariantList{1, QStringLiteral("a b")}, "(\n    1,\n    \"a b\"\n)"},
        {QVariantMap{{"k", 1}}, "{\n    k = 1;\n}"},
        {QVariantMap{{"a b", QVariantList{QVariantList{}, QStringLiteral("x")}}},
         "{\n    \"a b\" = (\n        (\n        ),\n        x\n    );\n}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(c.in), QString::fromUtf8(c.out));
}

TEST(ValueHelpers, ScalarTextKeepsTextsAndWritesNumbers)
{
    // Text passes through unchanged even when it starts with digits, while numbers are written
    // out.
    EXPECT_EQ(scalarText(QStringLiteral("12a")), "12a");
    EXPECT_EQ(scalarText(QStringLiteral("")), "");
    EXPECT_EQ(scalarText(42), "42");
    EXPECT_EQ(scalarText(2.5), "2.5");
    for (const QVariant &other : {QVariant(), QVariant::fromValue(nullptr), QVariant(QVariantMap{{"a", 1}})})
        EXPECT_TRUE(scalarText(other).isNull()) << other.typeName();
}

TEST(ValueHelpers, BoolAndDoubleValues)
{
    // boolValue and doubleValue do not agree: ".5" is false but 0.5, and "007" is true and 7.
    // Parsing stops at the first unusable character, so " -2.5e1x" gives -25 and "1e" gives 1.
    const struct { QString in; bool b; double d; } cases[] = {
        {"YES", true, 0}, {" true", true, 0}, {"no", false, 0}, {"0", false, 0}, {"007", true, 7},
        {" -2.5e1x", true, -25}, {".5", false, 0.5}, {"", false, 0}, {"1e", true, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(boolValue(c.in), c.b) << c.in.toStdString();
        EXPECT_DOUBLE_EQ(doubleValue(c.in), c.d) << c.in.toStdString();
    }
    EXPECT_TRUE(boolValue(0.5));
    EXPECT_FALSE(boolValue(QVariant()));
}

TEST(ValueHelpers, JsonKeepsTypesAndRefusesBadText)
{
    bool ok = false;
    // JSON integers must come back as LongLong and not Double, so whole numbers stay exact.
    const QVariant v = jsonToVariant(R"({"i": 3, "r": 2.5, "n": null, "b": true, "a": ["x"]})", &ok);
    ASSERT_TRUE(ok);
    const QVariantMap map = v.toMap();
    EXPECT_EQ(map["i"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["r"].typeId(), QMetaType::Double);
    EXPECT_TRUE(isNull(map["n"]));
    EXPECT_EQ(map["b"].typeId(), QMetaType::Bool);
    EXPECT_TRUE(isArray(map["a"]));
    EXPECT_EQ(jsonToVariant(variantToJson(v), &ok), v);

    // A bare number or string at the top level is refused unless the third argument allows
    // fragments. Refusal gives an invalid QVariant and ok false.
    for (const QByteArray &bad : {QByteArray("{"), QByteArray(""), QByteArray("3"), QByteArray("\"x\"")}) {
        EXPECT_FALSE(jsonToVariant(bad, &ok).isValid()) << bad.toStdString();
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(jsonToVariant("3", &ok, true), QVariant(qint64(3)));
    EXPECT_TRUE(ok);
    // Even with fragments allowed, text that only becomes valid when wrapped in brackets is
    // refused.
    EXPECT_FALSE(jsonToVariant("1] , [2", &ok, true).isValid());
    EXPECT_EQ(variantToJson(QStringLiteral("a\"b")), QByteArray(R"("a\"b")"));
}

TEST(ValueHelpers, JsonNestedBeyondTheLimitIsRefused)
{
    // nested(2) gives "[[0]]", so depth counts the opening brackets.
    auto nested = [](int depth, const QByteArray &inside = "0") {
        return QByteArray(depth, '[') + inside + QByteArray(depth, ']');
    };
    // An enclosing object counts as one level, so the limit is reached either by limit brackets or
    // by one object holding limit-1 brackets. The last case keeps 500 '[' inside a string, and
    // these must not count.
    const struct { QByteArray json; bool ok; } cases[] = {
        {nested(kJsonNestingLimit), true},
        {nested(kJsonNestingLimit + 1), false},
        {nested(1000), false},
        {"{\"a\":" + nested(kJsonNestingLimit - 1) + "}", true},
        {"{\"a\":" + nested(kJsonNestingLimit) + "}", false},
        {nested(2, "\"" + QByteArray(500, '[') + "\\\"{\""), true},   // brackets inside a text do not nest
    };
    for (const auto &c : cases) {
        // ok starts as the wrong answer, so the check fails if jsonToVariant leaves it unset.
        bool ok = !c.ok;
        const QVariant value = jsonToVariant(c.json, &ok);
        EXPECT_EQ(ok, c.ok) << c.json.left(80).toStdString();
        EXPECT_EQ(value.isValid(), c.ok);
        // Allowing fragments does not change the nesting limit.
        EXPECT_EQ(jsonToVariant(c.json, &ok, /*allowFragments=*/true).isValid(), c.ok);
    }
}

} // namespace
