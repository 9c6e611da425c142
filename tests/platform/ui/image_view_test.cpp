// A named SVG in an image view: drawn when painted, at the size and pixel ratio it is shown at.
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ImageViewTest, NamedSvgIsDrawnAtTheSizeAndRatioItIsShownAt)
{
    const QImage atScreenScale = Image::named(QStringLiteral("logo"));
    ASSERT_FALSE(atScreenScale.isNull());
    const QString path = Image::svgPathNamed(QStringLiteral("logo"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(Image::svgPathNamed(QStringLiteral("no-such-picture")).isEmpty());

    ImageView view(QRectF(0, 0, 76, 84));
    view.setImageNamed(QStringLiteral("logo"));
    // Sizes and the image itself are those of the image at the screen's scale.
    EXPECT_EQ(view.intrinsicContentSize(), Image::pointSize(atScreenScale));
    EXPECT_EQ(view.image(), atScreenScale);

    // Shown at twice its size on a device of ratio 2: the drawing has the shown pixels, not the
    // screen-scale image scaled.
    for (const double ratio : {1.0, 2.0}) {
        QSvgRenderer renderer(path);
        const QImage expected = Image::drawn(renderer, (QSizeF(76, 84) * ratio).toSize(), ratio);
        EXPECT_EQ(view.renderImage(ratio), expected) << "ratio " << ratio;
    }

    // An image set afterwards takes the picture's place.
    view.setImage(Image::filled(Qt::red, QSizeF(4, 4)));
    EXPECT_EQ(view.intrinsicContentSize(), QSizeF(4, 4));
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));
}

} // namespace
