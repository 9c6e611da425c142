// The navigation controller: its stack, its delegate and its bar.
#include "platform/foundation/Clock.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Counts its appearances and disappearances so the tests can check when the navigation controller
// reports them.
class Screen1 : public ViewController
{
public:
    using ViewController::ViewController;
    int appeared = 0, disappeared = 0;
    int *disappearances = nullptr; // counted outside too: a popped screen may be gone by the check
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override
    {
        ++disappeared;
        // Reported through the pointer as well, so the count can be read after the screen is
        // deleted.
        if (disappearances)
            ++*disappearances;
    }
};

// A separate type only so the delegate's dynamic_cast can tell this kind of screen apart.
class SignInLike : public Screen1
{
public:
    using Screen1::Screen1;
};

// Hides the bar for one kind of screen and shows it for the others, without animation.
class BarDelegate : public NavigationControllerDelegate
{
public:
    QList<ViewController *> shown;
    void willShowViewController(NavigationController *nav, ViewController *vc, bool) override
    {
        shown.append(vc);
        // The bar state is set when each screen is announced, so it is already settled when a
        // non-animated push returns.
        nav->setNavigationBarHidden(dynamic_cast<SignInLike *>(vc) != nullptr, false);
    }
};

class NavigationTest : public ::testing::Test
{
protected:
    // Each test gets its own window, destroyed after the test.
    Window window;
};

TEST_F(NavigationTest, PushAndPopTellTheDelegateAndMoveAppearance)
{
    auto *root = new SignInLike;
    NavigationController nav(root);
    BarDelegate delegate;
    nav.setDelegate(&delegate);
    window.setRootViewController(&nav);
    window.makeKeyAndVisible();
    // The delegate is set before the window is shown, so the root screen's announcement also
    // reaches it.
    ASSERT_EQ(delegate.shown, QList<ViewController *>{root}) << "the first screen is announced";
    EXPECT_TRUE(nav.isNavigationBarHidden());
    EXPECT_TRUE(nav.navigationBar()->isHidden());
    // With the bar hidden, the root view fills the navigation controller's whole view.
    EXPECT_EQ(root->view()->frame(), nav.view()->bounds());
    EXPECT_EQ(root->navigationController(), &nav);

    auto *second = new Screen1;
    int secondDisappearances = 0;
    second->disappearances = &secondDisappearances;
    // The QPointer becomes null when the screen is deleted, so deletion can be checked without
    // touching a dangling pointer.
    QPointer<Screen1> guard(second);
    nav.pushViewController(second, false);
    EXPECT_EQ(nav.topViewController(), second);
    EXPECT_EQ(delegate.shown.last(), second);
    EXPECT_FALSE(nav.navigationBar()->isHidden()) << "shown at once, without animation";
    EXPECT_EQ(second->appeared, 1);
    // Without animation, appearing and disappearing are reported before the push returns.
    EXPECT_EQ(root->disappeared, 1);
    ASSERT_NE(nav.navigationBar()->backButton(), nullptr);

    nav.navigationBar()->backButton()->tap(); // pops with animation
    // The animated pop runs on the test clock and has finished once 0.5 seconds have been
    // advanced.
    Clock::advance(0.5);
    EXPECT_EQ(nav.viewControllers(), QList<ViewController *>{root});
    EXPECT_EQ(delegate.shown.last(), root);
    EXPECT_TRUE(nav.isNavigationBarHidden());
    EXPECT_EQ(root->appeared, 2);
    EXPECT_EQ(secondDisappearances, 1);
    // Deleting the popped screen is deferred, so the posted deferred-delete events must be
    // delivered before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a popped screen the navigation controller owned is deleted";

    nav.pushViewController(new Screen1, false);
    nav.pushViewController(new Screen1, false);
    // The two pushed screens are popped and returned; the root stays on the stack.
    EXPECT_EQ(nav.popToRootViewController(false).size(), 2);
    EXPECT_EQ(nav.topViewController(), root);
    EXPECT_EQ(nav.popViewController(false), nullptr) << "the root stays";
}

TEST_F(NavigationTest, BarLayoutAndAnimatedHiding)
{
    auto *root = new Screen1;
    NavigationController nav(root);
    nav.navigationBar()->setTranslucent(false);
    window.setRootViewController(&nav);
    window.makeKeyAndVisible();
    // An opaque bar pushes the root view below it: its top is the status bar height plus the bar
    // height, and its height is what remains of the 812.
    const double barBottom = Screen::mainScreen().statusBarHeight() + NavigationBar::kBarHeight;
    EXPECT_EQ(root->view()->frame(), QRectF(0, barBottom, 375, 812 - barBottom));

    nav.setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav.navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame(), QRectF(0, 0, 375, 812));

    nav.setNavigationBarHidden(false, true);
    EXPECT_FALSE(nav.isNavigationBarHidden());
    EXPECT_FALSE(nav.navigationBar()->isHidden());
    nav.setNavigationBarHidden(true, true);
    // An animated hide keeps the bar on screen while it slides; it is hidden only after 0.3
    // seconds on the clock.
    EXPECT_FALSE(nav.navigationBar()->isHidden()) << "slides away first";
    Clock::advance(0.3);
    EXPECT_TRUE(nav.navigationBar()->isHidden());
}

TEST_F(NavigationTest, BothColourBranchesColourTheBar)
{
    NavigationController old(new Screen1);
    old.navigationBar()->setBackgroundColor(QColor(61, 209, 135));
    EXPECT_EQ(old.navigationBar()->effectiveBackgroundColor(), QColor(61, 209, 135));
    old.navigationBar()->setTitleTextAttributes({Qt::white, std::nullopt});
    EXPECT_EQ(old.navigationBar()->effectiveTitleTextAttributes().foregroundColor, QColor(Qt::white));

    NavigationController modern(new Screen1);
    NavigationBarAppearance appearance;
    appearance.backgroundColor = QColor(61, 209, 135);
    appearance.titleTextAttributes.foregroundColor = Qt::white;
    modern.navigationBar()->setStandardAppearance(appearance);
    modern.navigationBar()->setScrollEdgeAppearance(appearance);
    // Once appearances are set, the tint colour set after them does not change the bar's
    // background.
    modern.navigationBar()->setBarTintColor(Qt::red); // the appearance wins
    EXPECT_EQ(modern.navigationBar()->effectiveBackgroundColor(), QColor(61, 209, 135));
    EXPECT_EQ(modern.navigationBar()->effectiveTitleTextAttributes().foregroundColor, QColor(Qt::white));

    // What is drawn is that colour too.
    window.setRootViewController(&modern);
    window.makeKeyAndVisible();
    const QImage image = window.renderImage(1);
    // Row 60 of the rendering is expected to lie within the bar.
    EXPECT_EQ(image.pixelColor(10, 60), QColor(61, 209, 135));
}

TEST_F(NavigationTest, BarShowsTheTopItems)
{
    auto *root = new Screen1;
    root->setTitle(QStringLiteral("选择学校"));
    NavigationController nav(root);
    window.setRootViewController(&nav);
    window.makeKeyAndVisible();
    EXPECT_EQ(nav.navigationBar()->shownTitle(), QStringLiteral("选择学校"));
    int taps = 0;
    auto *item = new BarButtonItem(QStringLiteral("完成 "), BarButtonItem::Style::Done);
    item->setAction([&] { ++taps; });
    root->navigationItem()->setRightBarButtonItem(item);
    // The bar's buttons are laid out before the tap, so the item has a frame to receive it.
    nav.view()->layoutIfNeeded();
    // A tap on the right end of the bar reaches the item.
    const double y = Screen::mainScreen().statusBarHeight() + 22;
    window.tapAt({350, y});
    EXPECT_EQ(taps, 1);
}

} // namespace
