#include "app/core/UIButtonQXCustom.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <memory>

using platform::Button;
using platform::EdgeInsets;

namespace {

QImage imageOfSize(double width, double height)
{
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// A font whose text width is known: the title's measured size is read back from the metrics.
QSizeF titleSize(const QString &title, const QFont &font)
{
    return QFontMetricsF(font).size(Qt::TextSingleLine, title);
}

// Insets of the image, the title and the content for one placement.
struct PlacementCase
{
    quint64 position;
    double spacing;
    QSizeF image;
    const char *title; // full-width characters: 20 points wide each in the 20-point font
    EdgeInsets imageInsets, titleInsets, contentInsets;
};

// Text widths carry the font's rounding, a few hundredths of a point.
void expectNear(const EdgeInsets &actual, const EdgeInsets &expected)
{
    EXPECT_NEAR(actual.top, expected.top, 0.1);
    EXPECT_NEAR(actual.left, expected.left, 0.1);
    EXPECT_NEAR(actual.bottom, expected.bottom, 0.1);
    EXPECT_NEAR(actual.right, expected.right, 0.1);
}

// Worked numbers of the placements. Only the title's height is read from the font; widths come
// from full-width characters, which are exactly one font size wide.
TEST(UtilsButton, ImageAndTitlePlacementForTheFourPositions)
{
    const QFont font = platform::Font::systemFont(20);
    const double th = titleSize(QStringLiteral("分享"), font).height();
    ASSERT_NEAR(titleSize(QStringLiteral("分享到"), font).width(), 60, 0.1) << "a CJK face is needed";
    const double ty = 3 + th / 2; // spacing 6
    const PlacementCase cases[] = {
        // Image 30 x 30 above a 60-wide title, spacing 6: the image moves one point less than half the title.
        {0, 6, {30, 30}, "分享到", {-18, 29, 18, -29}, {ty, -15, -ty, 15}, {18, -15, th + 6 - 18, -15}},
        // Left of the title, spacing 10: image 5 left, title 5 right, content 5 wider each side.
        {1, 10, {30, 30}, "分享到", {0, -5, 0, 5}, {0, 5, 0, -5}, {0, 5, 0, 5}},
        {2, 6, {30, 30}, "分享到", {18, 30, -18, -30}, {-ty, -15, ty, 15}, {th + 6 - 18, -15, 18, -15}},
        // A 20-wide image right of a 40-wide title, spacing 8: image 44 right, title 24 left.
        {3, 8, {20, 20}, "分享", {0, 44, 0, -44}, {0, -24, 0, 24}, {0, 4, 0, 4}},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.position);
        Button button(Button::Type::Custom, QRectF(0, 0, 120, 120));
        button.setTitleFont(font);
        button.setTitle(QString::fromUtf8(c.title));
        button.setImage(imageOfSize(c.image.width(), c.image.height()));
        setImagePosition(&button, c.position, c.spacing);
        expectNear(button.imageEdgeInsets(), c.imageInsets);
        expectNear(button.titleEdgeInsets(), c.titleInsets);
        expectNear(button.contentEdgeInsets(), c.contentInsets);
    }
}

TEST(UtilsButton, KnownInsetsFromTheMeasuredSizes)
{
    // A 30 x 30 image with a title measured as 60 x 16 and spacing 6.
    Button button(Button::Type::Custom, QRectF(0, 0, 100, 100));
    button.setImage(imageOfSize(30, 30));
    setImagePosition(&button, 0, 6);
    // No title: the title measures as zero size.
    EXPECT_EQ(button.imageEdgeInsets(), (EdgeInsets{-18, -1, 18, 1}));
    EXPECT_EQ(button.titleEdgeInsets(), (EdgeInsets{3, -15, -3, 15}));
    EXPECT_EQ(button.contentEdgeInsets(), (EdgeInsets{18, 0, -12, 0}));

    // Position 3: a 20-point image, spacing 8 -> the title moves 24 points left.
    Button right(Button::Type::Custom, QRectF(0, 0, 100, 100));
    right.setImage(imageOfSize(20, 20));
    setImagePosition(&right, 3, 8);
    EXPECT_EQ(right.titleEdgeInsets(), (EdgeInsets{0, -24, 0, 24}));
}

TEST(UtilsButton, OtherPositionsOnlyReapplyTheCurrentTitleAndImage)
{
    Button button(Button::Type::Custom, QRectF(0, 0, 100, 100));
    button.setTitle(QStringLiteral("选中"), platform::Control::Selected);
    button.setSelected(true);
    const EdgeInsets before{1, 2, 3, 4};
    button.setImageEdgeInsets(before);
    setImagePosition(&button, 4, 10);
    EXPECT_EQ(button.imageEdgeInsets(), before);
    EXPECT_EQ(button.title(platform::Control::Normal), QStringLiteral("选中"));
}

TEST(UtilsButton, FactoriesSetStatesAndPutTheImageAboveTheTitle)
{
    const QImage normal = imageOfSize(20, 20), selected = imageOfSize(21, 21), highlighted = imageOfSize(22, 22);
    std::unique_ptr<Button> bordered(createButtonWithBounds(QRectF(0, 0, 60, 70), normal, selected,
                                                            QStringLiteral("相册"), Qt::black, Qt::green));
    EXPECT_EQ(bordered->bounds().size(), QSizeF(60, 70));
    EXPECT_EQ(bordered->image(platform::Control::Selected).size(), selected.size());
    EXPECT_EQ(bordered->titleColor(platform::Control::Selected), QColor(Qt::green));
    EXPECT_EQ(bordered->imageView()->borderWidth(), 2);
    EXPECT_EQ(platform::Font::pointSize(bordered->titleFont()), 11);
    EXPECT_LT(bordered->imageEdgeInsets().top, 0);

    std::unique_ptr<Button> sized(createButtonWithBounds(QRectF(0, 0, 60, 70), normal, selected, highlighted,
                                                         QStringLiteral("拍照"), 13, Qt::black, Qt::green, Qt::gray));
    EXPECT_EQ(platform::Font::pointSize(sized->titleFont()), 13);
    EXPECT_EQ(sized->imageView()->borderWidth(), 0);
    EXPECT_EQ(sized->titleColor(platform::Control::Highlighted), QColor(Qt::gray));

    std::unique_ptr<Button> placed(createButton(1, 10, normal, selected, highlighted, QStringLiteral("文件"),
                                                platform::Font::systemFont(12), Qt::black, Qt::green, Qt::gray));
    EXPECT_EQ(placed->imageEdgeInsets(), (EdgeInsets{0, -5, 0, 5}));
}

} // namespace
