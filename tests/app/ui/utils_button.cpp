#include "app/ui/UIButtonQXCustom.h"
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
    QFont font;
    const char *title;
    EdgeInsets imageInsets, titleInsets, contentInsets;
};

// Text sizes carry the font's rounding, a few hundredths of a point.
void expectNear(const EdgeInsets &actual, const EdgeInsets &expected)
{
    EXPECT_NEAR(actual.top, expected.top, 0.1);
    EXPECT_NEAR(actual.left, expected.left, 0.1);
    EXPECT_NEAR(actual.bottom, expected.bottom, 0.1);
    EXPECT_NEAR(actual.right, expected.right, 0.1);
}

// A title that measures 60 x 16: five characters of the 11-pixel system font (15.94 high, each
// character 10.98 wide), spaced 65/64 point apart.
QFont sixtyBySixteenFont()
{
    QFont font = platform::Font::systemFont(11);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 65.0 / 64);
    return font;
}
const char *const kSixtyBySixteen = "分享到朋友";

// Worked numbers of the placements, with texts whose sizes are known.
TEST(UtilsButton, ImageAndTitlePlacementForTheFourPositions)
{
    const QFont wide = platform::Font::systemFont(20); // full-width characters 20 points wide
    ASSERT_NEAR(titleSize(QStringLiteral("分享到"), wide).width(), 60, 0.1) << "a CJK face is needed";
    const QSizeF sixtyBySixteen = titleSize(QString::fromUtf8(kSixtyBySixteen), sixtyBySixteenFont());
    ASSERT_NEAR(sixtyBySixteen.width(), 60, 0.05);
    ASSERT_NEAR(sixtyBySixteen.height(), 16, 0.1);
    const PlacementCase cases[] = {
        // Image 30 x 30 above a 60 x 16 title, spacing 6: the image moves one point less than
        // half the title.
        {0, 6, {30, 30}, sixtyBySixteenFont(), kSixtyBySixteen, {-18, 29, 18, -29}, {11, -15, -11, 15}, {18, -15, 4, -15}},
        {2, 6, {30, 30}, sixtyBySixteenFont(), kSixtyBySixteen, {18, 30, -18, -30}, {-11, -15, 11, 15}, {4, -15, 18, -15}},
        // Left of the title, spacing 10: image 5 left, title 5 right, content 5 wider each side.
        {1, 10, {30, 30}, wide, "分享到", {0, -5, 0, 5}, {0, 5, 0, -5}, {0, 5, 0, 5}},
        // A 20-wide image right of a 40-wide title, spacing 8: image 44 right, title 24 left.
        {3, 8, {20, 20}, wide, "分享", {0, 44, 0, -44}, {0, -24, 0, 24}, {0, 4, 0, 4}},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.position);
        Button button(Button::Type::Custom, QRectF(0, 0, 120, 120));
        button.setTitleFont(c.font);
        button.setTitle(QString::fromUtf8(c.title));
        button.setImage(imageOfSize(c.image.width(), c.image.height()));
        setImagePosition(&button, c.position, c.spacing);
        expectNear(button.imageEdgeInsets(), c.imageInsets);
        expectNear(button.titleEdgeInsets(), c.titleInsets);
        expectNear(button.contentEdgeInsets(), c.contentInsets);
    }
}

TEST(UtilsButton, AButtonWithoutTitleMeasuresItAsZeroSize)
{
    // A 30 x 30 image, no title, spacing 6.
    Button button(Button::Type::Custom, QRectF(0, 0, 100, 100));
    button.setImage(imageOfSize(30, 30));
    setImagePosition(&button, 0, 6);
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

// The factories with bounds put the image above the title, centred on it, with their gap
// between the two: the title moves left by the image's width and up by the image's height and
// the gap; the image moves right by the title's width and up by the title's height and the gap.
TEST(UtilsButton, FactoriesSetStatesAndPutTheImageAboveTheTitle)
{
    const QImage normal = imageOfSize(20, 20), selected = imageOfSize(21, 21), highlighted = imageOfSize(22, 22);
    const auto expectImageAboveTitle = [](Button *button, double gap) {
        button->layoutIfNeeded();
        const QRectF image = button->imageView()->frame();
        const QRectF title = button->titleLabel()->frame();
        EXPECT_EQ(image.size(), QSizeF(20, 20));
        EXPECT_NEAR(title.top() - image.bottom(), gap, 0.01);
        EXPECT_NEAR(title.center().x(), image.center().x(), 0.01);
        EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -20, -(20 + gap), 0}));
        expectNear(button->imageEdgeInsets(), EdgeInsets{-(title.height() + gap), 0, 0, -title.width()});
    };

    std::unique_ptr<Button> bordered(createButtonWithBounds(QRectF(0, 0, 60, 70), normal, selected,
                                                            QStringLiteral("相册"), Qt::black, Qt::green));
    EXPECT_EQ(bordered->bounds().size(), QSizeF(60, 70));
    EXPECT_EQ(bordered->image(platform::Control::Selected).size(), selected.size());
    EXPECT_EQ(bordered->titleColor(platform::Control::Selected), QColor(Qt::green));
    EXPECT_EQ(bordered->imageView()->borderWidth(), 2);
    EXPECT_EQ(bordered->imageView()->cornerRadius(), 3);
    EXPECT_EQ(platform::Font::pointSize(bordered->titleFont()), 11);
    {
        SCOPED_TRACE("bordered, gap 5");
        expectImageAboveTitle(bordered.get(), 5);
    }

    std::unique_ptr<Button> highlightedToo(createButtonWithBounds(QRectF(0, 0, 60, 70), normal, selected, highlighted,
                                                                  QStringLiteral("拍照"), Qt::black, Qt::green, Qt::gray));
    EXPECT_EQ(platform::Font::pointSize(highlightedToo->titleFont()), 11);
    EXPECT_EQ(highlightedToo->imageView()->borderWidth(), 0);
    {
        SCOPED_TRACE("with a highlighted state, gap 7");
        expectImageAboveTitle(highlightedToo.get(), 7);
    }

    std::unique_ptr<Button> sized(createButtonWithBounds(QRectF(0, 0, 60, 70), normal, selected, highlighted,
                                                         QStringLiteral("拍照"), 13, Qt::black, Qt::green, Qt::gray));
    EXPECT_EQ(platform::Font::pointSize(sized->titleFont()), 13);
    EXPECT_EQ(sized->imageView()->borderWidth(), 0);
    EXPECT_EQ(sized->titleColor(platform::Control::Highlighted), QColor(Qt::gray));
    {
        SCOPED_TRACE("with a font size, gap 5");
        expectImageAboveTitle(sized.get(), 5);
    }

    std::unique_ptr<Button> placed(createButton(1, 10, normal, selected, highlighted, QStringLiteral("文件"),
                                                platform::Font::systemFont(12), Qt::black, Qt::green, Qt::gray));
    EXPECT_EQ(placed->imageEdgeInsets(), (EdgeInsets{0, -5, 0, 5}));
}

} // namespace
