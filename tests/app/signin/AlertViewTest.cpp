// The forgot-password notice: its scaled panel and its one way out.
#include "app/signin/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Places an AlertView as large as the window at the window's width, then measures its parts in
// window coordinates.
class AlertViewTest : public ::testing::Test
{
protected:
    // Window, alert and panel are laid out in that order so every frame is final before measuring.
    void show(double width)
    {
        window = std::make_unique<platform::Window>(QRectF(0, 0, width, 812));
        window->makeKeyAndVisible();
        alert = new AlertView(QRectF(0, 0, width, 812));
        window->addSubview(alert);
        window->layoutIfNeeded();
        alert->layoutIfNeeded();
        alert->panel()->layoutIfNeeded();
    }
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }

    std::unique_ptr<platform::Window> window;
    AlertView *alert = nullptr;
};

} // namespace

TEST_F(AlertViewTest, PanelFollowsTheWindowWidth)
{
    for (const double width : {375.0, 414.0, 320.0}) {
        SCOPED_TRACE(width);
        show(width);
        // Scale relative to 375 points. At 414, s = 1.104, so the panel is 309.12 x 143.52 and the
        // button 121.44 wide.
        const double s = width / 375;
        const QRectF panel = onWindow(alert->panel());
        EXPECT_NEAR(panel.width(), 280 * s, 0.01);
        EXPECT_NEAR(panel.height(), 130 * s, 0.01);
        EXPECT_NEAR(panel.center().x(), width / 2, 0.01);
        // 406 is half of the 812-point height, whatever the width.
        EXPECT_NEAR(panel.center().y(), 406, 0.01);
        const QRectF button = onWindow(alert->button());
        EXPECT_NEAR(button.width(), 110 * s, 0.01);
        EXPECT_DOUBLE_EQ(button.height(), 30) << "not scaled";
        EXPECT_NEAR(panel.bottom() - button.bottom(), 10 * s, 0.01);
        EXPECT_DOUBLE_EQ(alert->line()->frame().height(), 0.5);
        EXPECT_NEAR(onWindow(alert->line()).center().y() - panel.center().y(), 15 * s, 0.01);
        EXPECT_NEAR(onWindow(alert->messageLabel()).top() - panel.top(), 40 * s, 0.01);
        EXPECT_EQ(alert->messageLabel()->text(), "请联系相关管理老师重置密码");
        EXPECT_EQ(alert->button()->title(), "知道了");
        // Each width builds a new alert, so the previous one is deleted here.
        delete alert;
    }
}

TEST_F(AlertViewTest, OnlyTheButtonRunsTheCloseBlock)
{
    show(375);
    const QPointF button = onWindow(alert->button()).center();
    // Tapping with no close block set must neither act nor crash.
    window->tapAt(button); // no block yet: nothing happens, nothing breaks
    int closes = 0;
    alert->setCloseBlock([&] { ++closes; });
    // Taps on the dimmed area and on the panel away from the button must not call the block.
    window->tapAt(QPointF(10, 10));                                      // the dimmed area
    window->tapAt(onWindow(alert->panel()).topLeft() + QPointF(5, 5)); // the panel
    EXPECT_EQ(closes, 0);
    window->tapAt(button);
    // Each button tap calls the block again; nothing stops it after the first, so two taps count
    // 2.
    window->tapAt(button);
    EXPECT_EQ(closes, 2);
}
