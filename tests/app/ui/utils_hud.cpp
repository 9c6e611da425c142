/*
 * Tests the HUD helpers that put a ProgressOverlay on a window or view: icon messages that remove
 * themselves after a delay, placement on a given view or on the topmost window, wrapping of long
 * text, and blocking overlays that stay until hidden. Each test runs against a fresh key window
 * made in SetUp. Time moves through platform::Clock::advance, so timed hiding and fading are
 * checked without waiting. Overlays are counted as direct subviews, which lets a test see both
 * stacked overlays and their removal.
 */
#include "app/ui/ProgressHUDMessage.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>

using platform::ProgressOverlay;
using platform::View;

namespace {

class UtilsHud : public ::testing::Test
{
protected:
    // A key, visible window is needed because helpers called without a view pick a window to show
    // on; TearDown drops it so no overlay outlives its test.
    void SetUp() override
    {
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override { window.reset(); }

    // Only direct subviews that cast to ProgressOverlay are counted, so overlays on nested views
    // or other windows are not seen; two stacked overlays on one view give 2.
    static int overlaysOn(View *view)
    {
        int count = 0;
        for (View *subview : view->subviews())
            count += qobject_cast<ProgressOverlay *>(subview) ? 1 : 0;
        return count;
    }

    std::unique_ptr<platform::Window> window;
};

TEST_F(UtilsHud, MessagesWithAnIconHideThemselvesAfterTheirDelay)
{
    // Each case pairs a helper with the time it should keep its message up; the short error stays
    // 0.3 s instead of 1 s.
    const struct { const char *name; void (*show)(); double delay; } cases[] = {
        {"error", [] { showError(QStringLiteral("密码错误")); }, 1.0},
        {"success", [] { showSuccess(QStringLiteral("保存成功")); }, 1.0},
        {"short error", [] { shortShowError(QStringLiteral("网络错误"), nullptr); }, 0.3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ProgressOverlay *overlay = ProgressOverlay::overlayFor(window.get());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->mode(), ProgressOverlay::Mode::CustomView);
        auto *icon = qobject_cast<platform::ImageView *>(overlay->customView());
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->image().isNull());
        // Just before the delay ends the overlay must still be attached, e.g. at 0.95 s for a 1 s
        // case or at 0.25 s for the short error.
        platform::Clock::advance(c.delay - 0.05);
        EXPECT_EQ(overlaysOn(window.get()), 1);
        platform::Clock::advance(0.5);   // the delay, then the fade
        EXPECT_EQ(overlaysOn(window.get()), 0);
    }
}

TEST_F(UtilsHud, GoesOnTheGivenViewOrTheLastWindow)
{
    // A second window at status-bar level lies above the fixture's window, so a helper given no
    // view is expected to choose it over the key window.
    platform::Window above;
    above.setWindowLevel(platform::Window::LevelStatusBar);
    showError(QStringLiteral("错误"));
    EXPECT_EQ(overlaysOn(&above), 1);
    EXPECT_EQ(overlaysOn(window.get()), 0);

    auto *panel = new View(QRectF(0, 0, 200, 200));
    window->addSubview(panel);
    showSuccess(QStringLiteral("好"), panel);
    showSuccess(QStringLiteral("好"), panel);   // stacked
    // Each call adds its own overlay rather than reusing one, so two are counted on the panel.
    EXPECT_EQ(overlaysOn(panel), 2);
    // Two seconds covers the 1 s delay plus the fade of both; the upper window is checked again to
    // show nothing landed there.
    platform::Clock::advance(2);
    EXPECT_EQ(overlaysOn(panel), 0);
    EXPECT_EQ(overlaysOn(&above), 0);
}

TEST_F(UtilsHud, LongMessagesWrapAndMissingIconsLeaveTheTextAlone)
{
    const QString text = QString(80, QChar(0x9519));
    show(text, QStringLiteral("no-such-icon.png"), window.get());
    ProgressOverlay *overlay = ProgressOverlay::overlayFor(window.get());
    ASSERT_NE(overlay, nullptr);
    // Zero lines means no line limit, so the text wraps as far as it needs.
    EXPECT_EQ(overlay->label()->numberOfLines(), 0);
    EXPECT_EQ(overlay->labelText(), text);
    auto *icon = qobject_cast<platform::ImageView *>(overlay->customView());
    ASSERT_NE(icon, nullptr);
    // An icon that cannot be loaded still leaves an image view, only with a null image, and the
    // text is shown unchanged.
    EXPECT_TRUE(icon->image().isNull());
    // Layout must run before boxFrame is read, or the box would not yet have its laid-out width.
    window->layoutIfNeeded();
    EXPECT_LT(overlay->boxFrame().width(), window->frame().width());
}

TEST_F(UtilsHud, BlockingMessageStaysUntilHiddenForItsView)
{
    ProgressOverlay *overlay = showMessage(QStringLiteral("请稍候"), window.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->dimsBackground());
    EXPECT_EQ(overlay->mode(), ProgressOverlay::Mode::Indeterminate);
    // Thirty seconds later the overlay is still up: a blocking message has no delay of its own.
    platform::Clock::advance(30);
    EXPECT_EQ(overlaysOn(window.get()), 1);
    hideHUDForView(window.get());
    platform::Clock::advance(1);
    EXPECT_EQ(overlaysOn(window.get()), 0);

    // showStatus takes neither text nor view; its overlay is found on the key window and removed
    // by hideHUD, which also takes no view.
    showStatus();
    ProgressOverlay *status = ProgressOverlay::overlayFor(window.get());
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->dimsBackground());
    EXPECT_TRUE(status->labelText().isEmpty());
    hideHUD();
    platform::Clock::advance(1);
    EXPECT_EQ(overlaysOn(window.get()), 0);
}

} // namespace
