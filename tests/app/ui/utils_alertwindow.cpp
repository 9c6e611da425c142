/*
 * Tests the shared AlertWindow: a full-screen window at alert level that starts hidden and slides
 * content in from below and out again on a clock the test advances. A second show replaces earlier
 * content, and the main window becomes key again once the alert is hidden. The fixture's state()
 * maps the isHidden and isVisible pair to four named states, so animation phases are checked
 * without reading frames. A last case calls sharedInstance from several threads at once and checks
 * that every caller got the same window, owned by the main thread.
 */
#include "app/ui/AlertWindow.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using platform::View;

namespace {

class UtilsAlertWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<platform::Window>();
        main->makeKeyAndVisible();
        alert = AlertWindow::sharedInstance();
    }
    void TearDown() override { main.reset(); }

    // Showing means not hidden yet not visible, which is how the window reads while it slides in;
    // Inconsistent marks a hidden window that still claims visibility, a pair no case expects.
    enum class State { Hidden, Showing, Visible, Inconsistent };
    State state() const
    {
        if (alert->isHidden())
            return alert->isVisible() ? State::Inconsistent : State::Hidden;
        return alert->isVisible() ? State::Visible : State::Showing;
    }

    QRectF screen() const { return platform::Screen::mainScreen().bounds(); }

    std::unique_ptr<platform::Window> main;
    AlertWindow *alert = nullptr;
};

TEST_F(UtilsAlertWindow, StartsHiddenAtTheAlertLevel)
{
    EXPECT_EQ(state(), State::Hidden);
    EXPECT_EQ(alert->windowLevel(), platform::Window::LevelAlert);
    EXPECT_EQ(alert->frame(), screen());
}

TEST_F(UtilsAlertWindow, SlidesInFromBelowThenCoversTheScreen)
{
    View popup(QRectF(0, 500, 375, 312));
    alert->showWithView(&popup, true);
    EXPECT_EQ(state(), State::Showing);
    EXPECT_TRUE(alert->isKeyWindow());
    EXPECT_EQ(popup.superview(), alert);

    // A hide arriving mid-slide does not stop the slide: after the 0.06 s advance the state is
    // Visible, not Hidden.
    alert->hideAnimated(true);   // ignored while sliding in
    platform::Clock::advance(0.06);
    EXPECT_EQ(state(), State::Visible);
    EXPECT_EQ(alert->frame(), screen());

    alert->hideAnimated(true);
    EXPECT_EQ(state(), State::Visible);  // sliding out
    // The frame already reads as its end point just below the screen, while the state stays
    // Visible until the clock passes the slide's end.
    EXPECT_EQ(alert->frame().topLeft(), QPointF(0, screen().height()));
    platform::Clock::advance(0.06);
    EXPECT_EQ(state(), State::Hidden);
    EXPECT_EQ(popup.superview(), nullptr);
    EXPECT_TRUE(alert->subviews().isEmpty());
    EXPECT_TRUE(main->isKeyWindow());
}

TEST_F(UtilsAlertWindow, SecondShowReplacesTheFirstContent)
{
    View first, second;
    alert->showWithView(&first, false);
    EXPECT_EQ(state(), State::Visible);
    alert->showWithView(&second, true);
    EXPECT_EQ(first.superview(), nullptr);
    EXPECT_EQ(second.superview(), alert);
    EXPECT_EQ(state(), State::Showing);
    // The frame reports the end of the slide at once, and only the state tracks the animation:
    // still Showing at 0.04 s, done by 0.06 s.
    EXPECT_EQ(alert->frame(), screen());   // where the slide ends
    platform::Clock::advance(0.04);
    EXPECT_EQ(state(), State::Showing);
    platform::Clock::advance(0.02);
    EXPECT_EQ(state(), State::Visible);
    alert->hideAnimated(false);
    EXPECT_EQ(state(), State::Hidden);
    EXPECT_EQ(alert->frame().topLeft(), QPointF(0, screen().height()));
}

TEST_F(UtilsAlertWindow, ControllerContentBecomesRootAndIsDroppedOnHide)
{
    platform::ViewController controller;
    alert->showWithViewController(&controller, false);
    EXPECT_EQ(alert->rootViewController(), &controller);
    alert->hideAnimated(false);
    EXPECT_EQ(alert->rootViewController(), nullptr);
    EXPECT_TRUE(main->isKeyWindow());
}

// First calls from several threads at once: one window, made on the main thread (a widget lives
// there), handed to every caller.
TEST(UtilsAlertWindowMaking, ConcurrentFirstCallsMakeOneWindowOnTheMainThread)
{
    constexpr int kCallers = 4;
    // The latch releases all four threads together so their first calls overlap.
    std::latch start(kCallers);
    QList<AlertWindow *> answers;
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&] {
            start.arrive_and_wait();
            AlertWindow *answer = AlertWindow::sharedInstance();
            // Told on the main thread, whose event loop the test runs meanwhile.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&answers, answer] { answers.append(answer); },
                                      Qt::QueuedConnection);
        });
    }
    // The callers' queued appends run only on the main thread's event loop, which waitUntil keeps
    // turning, so the wait comes before the joins.
    const bool allAnswered = testsupport::waitUntil([&] { return answers.size() == kCallers; });
    for (std::thread &caller : callers)
        caller.join();
    // Checked only after every thread is joined, since a joinable std::thread left at scope exit
    // would terminate the program.
    ASSERT_TRUE(allAnswered);

    AlertWindow *window = AlertWindow::sharedInstance();
    EXPECT_EQ(answers, QList<AlertWindow *>(kCallers, window));
    EXPECT_EQ(window->thread(), QCoreApplication::instance()->thread());
    int alertWindows = 0;
    // Counts by cast over all application windows, so a second AlertWindow made by a racing caller
    // would show as 2.
    for (platform::Window *each : platform::Application::shared()->windows())
        alertWindows += qobject_cast<AlertWindow *>(each) ? 1 : 0;
    EXPECT_EQ(alertWindows, 1);
}

} // namespace
