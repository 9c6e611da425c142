// The progress overlay, the pop-over menu and drawn fills.
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ShapeMask.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ProgressOverlayTest, BlocksInputAndHidesAfterADelayOnTheClock)
{
    Window window;
    window.makeKeyAndVisible();
    auto *button = new Button(QRectF(0, 0, 375, 812));
    window.addSubview(button);
    int taps = 0;
    QObject::connect(button, &Control::tapped, [&] { ++taps; });

    ProgressOverlay *overlay = ProgressOverlay::showOn(&window, true);
    QPointer<ProgressOverlay> guard(overlay);
    overlay->setMode(ProgressOverlay::Mode::CustomView);
    overlay->setCustomView(new ImageView(Image::named("no-such-icon.png"))); // empty, no crash
    overlay->setLabelText(QStringLiteral("账号或密码错误，请重新输入后再次尝试登录本系统"));
    overlay->label()->setNumberOfLines(0);
    overlay->setRemoveFromSuperviewOnHide(true);
    overlay->hide(true, 1.0);
    window.layoutIfNeeded();
    EXPECT_LE(overlay->boxFrame().width(), 375 - 80 + 40) << "a long text wraps";
    EXPECT_GT(overlay->label()->frame().height(), overlay->label()->font().pixelSize() * 1.5);

    window.tapAt({187, 700});
    EXPECT_EQ(taps, 0) << "nothing under the overlay takes a touch";
    Clock::advance(0.9);
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), overlay);
    Clock::advance(0.5);
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    window.tapAt({187, 700});
    EXPECT_EQ(taps, 1);
}

TEST(ProgressOverlayTest, StaysUntilHiddenForItsView)
{
    Window window;
    window.makeKeyAndVisible();
    ProgressOverlay *overlay = ProgressOverlay::showOn(&window, false);
    overlay->setDimBackground(true);
    Clock::advance(60);
    EXPECT_TRUE(overlay->isShowing());
    EXPECT_TRUE(ProgressOverlay::hideFor(&window, false));
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), nullptr);
    EXPECT_FALSE(ProgressOverlay::hideFor(&window, false));
}

TEST(PopoverMenuTest, ChoosesAnItemOrClosesOnATouchOutside)
{
    Window window;
    window.makeKeyAndVisible();
    auto *anchor = new View(QRectF(280, 50, 44, 32));
    window.addSubview(anchor);
    int reloads = 0;
    auto *menu = new PopoverMenu({{QStringLiteral("   刷新"), QImage(), [&] { ++reloads; }}}, 80, anchor);
    menu->setOffset(10);
    menu->show();
    EXPECT_EQ(menu->menuFrame().width(), 80);
    EXPECT_GE(menu->menuFrame().top(), anchor->frame().bottom() + 10);
    window.tapAt(menu->menuFrame().center());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(window.subviews().size(), 1);

    auto *again = new PopoverMenu({{QStringLiteral("刷新"), QImage(), [&] { ++reloads; }}}, 80, anchor);
    again->show();
    window.tapAt({20, 700});
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(window.subviews().size(), 1);
}

TEST(DrawnFills, GradientsAndMasksShowInRenderings)
{
    GradientView gradient(QRectF(0, 0, 100, 100));
    gradient.setColors({Qt::red, Qt::blue});
    QImage image = gradient.renderImage(1);
    EXPECT_GT(image.pixelColor(50, 2).red(), 200);
    EXPECT_GT(image.pixelColor(50, 97).blue(), 200);
    EXPECT_EQ(image.pixelColor(2, 50), image.pixelColor(97, 50)) << "constant along each row";

    View card(QRectF(0, 0, 100, 100));
    card.setBackgroundColor(Qt::green);
    ShapeMask::roundCorners(&card, ShapeMask::TopLeft | ShapeMask::TopRight, 30);
    image = card.renderImage(1);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 98), QColor(Qt::green));
}

TEST(ImagesByName, MissingImagesGiveEmptyViews)
{
    EXPECT_TRUE(Image::named("set_btn_return_missing").isNull());
    ImageView view(Image::named("set_btn_return_missing"));
    EXPECT_EQ(view.frame().size(), QSizeF(0, 0));
    EXPECT_EQ(view.intrinsicContentSize(), QSizeF(-1, -1));
}

} // namespace

namespace {

TEST(DrawnFills, AlphaAndScaleShowInRenderingsAtTheScreenScale)
{
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    auto *box = new View(QRectF(0, 0, 100, 100));
    box->setBackgroundColor(Qt::black);
    root.addSubview(box);
    box->setTransform(QTransform::fromScale(0.5, 0.5));
    box->setAlpha(0.5);
    const QImage image = root.renderImage(3);
    ASSERT_EQ(image.size(), QSize(300, 300));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white)) << "outside the scaled box";
    const QColor middle = image.pixelColor(150, 150);
    EXPECT_NEAR(middle.red(), 128, 3) << "half-transparent black over white";
}

} // namespace
