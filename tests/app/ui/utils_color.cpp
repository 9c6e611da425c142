/*
 * Tests the colour helpers. colorWithHexString parses six-digit hex text with an optional "#",
 * "0x" or "0X" prefix and surrounding whitespace, returns a fully clear colour for anything else,
 * and logs when a digit pair cannot be read. colorWithHex unpacks a 24-bit number, while
 * hexWithColor and ToHex turn values back into text. The gm_ helpers draw solid, rounded and
 * gradient images. Each hex case runs under a fresh LogLines capture, so the logged message is
 * checked per input.
 */
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIImageGMColor.h"
#include "support/LogLines.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Transparent black, the value every rejected text must yield; comparing by rgba makes the alpha
// count.
const QColor kClear = QColor::fromRgbF(0, 0, 0, 0);

struct HexCase
{
    const char *text;
    QColor expected;
    // Set only for inputs whose length passes but whose digits do not.
    bool unreadableDigitLogged = false;
};

TEST(UtilsColor, HexTextParsing)
{
    const QColor theme(61, 209, 135);
    const HexCase cases[] = {
        {"#3dd187", theme},
        {"3DD187", theme},
        {"0x3dd187", theme},
        {"0X3dd187", theme},
        {"0X#3dd187", theme},
        {"  #3dd187 \n", theme},
        {"\t3dd187\r\n", theme},
        {"#0X3DD187", kClear},     // "#" first keeps the "0X", which is then too long
        {"#fff", kClear},
        {"red", kClear},
        {"", kClear},
        {"#3dd18", kClear},        // five digits
        {"#3dd1870", kClear},      // seven digits
        {"#GG0000", QColor(0, 0, 0), true},   // a pair that is not hex reads as 0
        {"#3G1080", QColor(3, 16, 128), true},  // the scanner stops at the first non-digit
    };
    // Worked example: "#3G1080" splits into the pairs 3G, 10 and 80; the first stops at G and
    // reads 3, and the others read 16 and 128, giving (3, 16, 128).
    for (const HexCase &c : cases) {
        SCOPED_TRACE(c.text);
        const testsupport::LogLines log;
        const QColor color = colorWithHexString(QString::fromUtf8(c.text));
        EXPECT_EQ(color.rgba(), c.expected.rgba());
        EXPECT_EQ(log.contains("unreadable hex digit"), c.unreadableDigitLogged) << log.text().toStdString();
    }
    // A null QString is rejected like the empty one.
    EXPECT_EQ(colorWithHexString(QString()).rgba(), kClear.rgba());
}

TEST(UtilsColor, HexTextWithAlphaKeepsComponents)
{
    const QColor half = colorWithHexString(QStringLiteral("#3dd187"), 0.5);
    EXPECT_EQ(half.red(), 61);
    EXPECT_EQ(half.green(), 209);
    EXPECT_EQ(half.blue(), 135);
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-4);
}

TEST(UtilsColor, PackedNumbersAndBackToText)
{
    EXPECT_EQ(colorWithHex(0x3DD187).rgba(), QColor(61, 209, 135).rgba());
    // 0x1FF0000 has bit 24 set above FF0000; only the low 24 bits become red, green and blue.
    EXPECT_EQ(colorWithHex(0x1FF0000).rgba(), QColor(255, 0, 0).rgba()); // bit 24 ignored
    EXPECT_EQ(hexWithColor(QColor(61, 209, 135)), QStringLiteral("#3DD187"));
    EXPECT_EQ(hexWithColor(QColor(0, 0, 0)), QStringLiteral("#000000"));
    // Alpha is dropped from the text, so white with alpha 10 still prints #FFFFFF.
    EXPECT_EQ(hexWithColor(QColor(255, 255, 255, 10)), QStringLiteral("#FFFFFF"));
    // A colour built from HSV is converted to RGB before printing.
    EXPECT_EQ(hexWithColor(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));

    // ToHex pads to two digits but does not clamp: 256 yields "160", the quotient 16 printed whole
    // followed by the remainder digit 0.
    const struct { int value; const char *text; } digits[] = {
        {0, "00"}, {5, "05"}, {171, "AB"}, {255, "FF"}, {256, "160"},
    };
    for (const auto &d : digits)
        EXPECT_EQ(ToHex(d.value), QString::fromLatin1(d.text)) << d.value;
}

TEST(UtilsColor, ColourImagesRefuseEmptySizesAndNoColour)
{
    // A zero or negative side, or an invalid colour, gives a null image.
    EXPECT_TRUE(gm_imageWithColor(Qt::red, QSizeF(0, 10)).isNull());
    EXPECT_TRUE(gm_imageWithColor(Qt::red, QSizeF(10, -1)).isNull());
    EXPECT_TRUE(gm_imageWithColor(QColor(), QSizeF(10, 10)).isNull());
    EXPECT_TRUE(gm_createImageWithColor(QColor(), QSizeF(10, 10), 2).isNull());

    // Without a size the image is a single pixel.
    const QImage dot = gm_imageWithColor(Qt::red);
    ASSERT_EQ(dot.size(), QSize(1, 1));
    EXPECT_EQ(dot.pixelColor(0, 0), QColor(Qt::red));

    const QImage filled = gm_imageWithColor(Qt::blue, QSizeF(4, 2));
    // The size is checked device-independently, while the last pixel is read at the image's real
    // pixel dimensions.
    EXPECT_EQ(filled.deviceIndependentSize(), QSizeF(4, 2));
    EXPECT_EQ(filled.pixelColor(filled.width() - 1, filled.height() - 1), QColor(Qt::blue));
}

TEST(UtilsColor, RoundedImageIsClearOutsideItsCorners)
{
    const QImage image = gm_createImageWithColor(Qt::green, QSizeF(20, 20), 8);
    ASSERT_FALSE(image.isNull());
    // The corner pixel lies outside the radius-8 arc and stays transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::green));
}

TEST(UtilsColor, GradientRunsAlongItsType)
{
    const QList<QColor> colors = {Qt::black, Qt::white};
    // Type 0 runs top to bottom; the image takes the bounds' size, and their 5,5 origin does not
    // enlarge it.
    const QImage vertical = gm_gradientImageWithBounds(QRectF(5, 5, 10, 50), colors, 0);
    ASSERT_EQ(vertical.size(), QSize(10, 50));
    EXPECT_LT(vertical.pixelColor(0, 0).red(), vertical.pixelColor(0, 49).red());
    // Pixels are equal across a row because the gradient varies only along its axis.
    EXPECT_EQ(vertical.pixelColor(0, 20), vertical.pixelColor(9, 20));

    const QImage horizontal = gm_gradientImageWithBounds(QRectF(0, 0, 50, 10), colors, 1);
    EXPECT_LT(horizontal.pixelColor(0, 0).red(), horizontal.pixelColor(49, 0).red());
    EXPECT_EQ(horizontal.pixelColor(20, 0), horizontal.pixelColor(20, 9));

    // An empty colour list gives a null image.
    EXPECT_TRUE(gm_gradientImageWithBounds(QRectF(0, 0, 10, 10), {}, 0).isNull());
}

} // namespace
