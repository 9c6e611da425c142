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

struct PlacementCase
{
    quint64 position;
    double spacing;
    EdgeInsets (*image)(double iw, double ih, double tw, double th, double s);
    EdgeInsets (*title)(double iw, double ih, double tw, double th, double s);
    EdgeInsets (*content)(double iw, double ih, double tw, double th, double s);
};

TEST(UtilsButton, ImageAndTitlePlacementForTheFourPositions)
{
    const QFont font = platform::Font::systemFont(14);
    const QString title = QStringLiteral("分享到");
    const QSizeF t = titleSize(title, font);
    const double iw = 30, ih = 24;
    const PlacementCase cases[] = {
        {0, 6,
         [](double, double ih, double tw, double, double s) { double iy = s / 2 + ih / 2; return EdgeInsets{-iy, tw / 2 - 1, iy, 1 - tw / 2}; },
         [](double iw, double, double, double th, double s) { double ty = s / 2 + th / 2; return EdgeInsets{ty, -iw / 2, -ty, iw / 2}; },
         [](double iw, double ih, double tw, double th, double s) {
             double iy = s / 2 + ih / 2, cw = iw + tw - qMax(iw, tw), ch = ih + th + s - qMax(ih, th);
             return EdgeInsets{iy, -cw / 2, ch - iy, -cw / 2}; }},
        {1, 10,
         [](double, double, double, double, double) { return EdgeInsets{0, -5, 0, 5}; },
         [](double, double, double, double, double) { return EdgeInsets{0, 5, 0, -5}; },
         [](double, double, double, double, double) { return EdgeInsets{0, 5, 0, 5}; }},
        {2, 6,
         [](double, double ih, double tw, double, double s) { double iy = s / 2 + ih / 2; return EdgeInsets{iy, tw / 2, -iy, -tw / 2}; },
         [](double iw, double, double, double th, double s) { double ty = s / 2 + th / 2; return EdgeInsets{-ty, -iw / 2, ty, iw / 2}; },
         [](double iw, double ih, double tw, double th, double s) {
             double iy = s / 2 + ih / 2, cw = iw + tw - qMax(iw, tw), ch = ih + th + s - qMax(ih, th);
             return EdgeInsets{ch - iy, -cw / 2, iy, -cw / 2}; }},
        {3, 8,
         [](double, double, double tw, double, double s) { return EdgeInsets{0, tw + s / 2, 0, -(tw + s / 2)}; },
         [](double iw, double, double, double, double s) { return EdgeInsets{0, -(iw + s / 2), 0, iw + s / 2}; },
         [](double, double, double, double, double s) { return EdgeInsets{0, s / 2, 0, s / 2}; }},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.position);
        Button button(Button::Type::Custom, QRectF(0, 0, 80, 80));
        button.setTitleFont(font);
        button.setTitle(title);
        button.setImage(imageOfSize(iw, ih));
        setImagePosition(&button, c.position, c.spacing);
        EXPECT_EQ(button.imageEdgeInsets(), c.image(iw, ih, t.width(), t.height(), c.spacing));
        EXPECT_EQ(button.titleEdgeInsets(), c.title(iw, ih, t.width(), t.height(), c.spacing));
        EXPECT_EQ(button.contentEdgeInsets(), c.content(iw, ih, t.width(), t.height(), c.spacing));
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
