// The application object, windows and their root controllers.
#include "platform/foundation/Clock.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/Configuration.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Counts each lifecycle callback so a test can check how often each ran; the animated flag is
// ignored.
class CountingController : public ViewController
{
public:
    using ViewController::ViewController;
    int loads = 0, willAppear = 0, didAppear = 0, willDisappear = 0, didDisappear = 0;
    void viewDidLoad() override { ++loads; }
    void viewWillAppear(bool) override { ++willAppear; }
    void viewDidAppear(bool) override { ++didAppear; }
    void viewWillDisappear(bool) override { ++willDisappear; }
    void viewDidDisappear(bool) override { ++didDisappear; }
};

// Appends tagged entries to a list owned by the test, so the delegate's calls can be ordered
// against the notification observer's entry; the list must outlive the delegate.
class RecordingDelegate : public ApplicationDelegate
{
public:
    QStringList *events;
    explicit RecordingDelegate(QStringList *e) : events(e) {}
    // Records the "k" launch option, which ties the entry to the options passed to launch.
    bool didFinishLaunching(const QVariantMap &options) override
    {
        // The notification must not have been posted yet.
        events->append(QStringLiteral("launch:%1").arg(options.value("k").toString()));
        return true;
    }
    void didBecomeActive() override { events->append(QStringLiteral("active")); }
};

TEST(ApplicationLaunch, PostsDidFinishLaunchingAfterTheLaunchMethodReturns)
{
    QStringList events;
    RecordingDelegate delegate(&events);
    NotificationCenter::defaultCenter()->addObserver(
        Application::DidFinishLaunchingNotification, nullptr,
        [&](const Notification &) { events.append(QStringLiteral("notification")); });
    Application::shared()->setDelegate(&delegate);
    EXPECT_TRUE(Application::shared()->launch({{"k", "v"}}));
    // Expected order: the delegate's launch call, then the observer, then didBecomeActive.
    EXPECT_EQ(events, (QStringList{"launch:v", "notification", "active"}));
    EXPECT_EQ(Application::shared()->launchOptions().value("k"), QVariant("v"));
}

TEST(ApplicationServices, OpensAddressesAndKnowsSchemes)
{
    Application *app = Application::shared();
    // https and tel open from the start, while the unregistered scheme below fails until
    // registerURLScheme adds it.
    EXPECT_TRUE(app->canOpenURL(QUrl("https://example.org")));
    EXPECT_TRUE(app->canOpenURL(QUrl("tel:10086")));
    EXPECT_FALSE(app->canOpenURL(QUrl("weixin://app")));
    app->registerURLScheme("weixin");
    EXPECT_TRUE(app->canOpenURL(QUrl("weixin://app")));
    EXPECT_TRUE(app->openURL(QUrl("mailto:a@b.c")));
    EXPECT_EQ(app->openedURLs(), QList<QUrl>{QUrl("mailto:a@b.c")});
    // The test goes on after exit, and the status it asked for is read back.
    app->exit(0);
    EXPECT_EQ(app->requestedExitStatus(), 0);
    app->setApplicationIconBadgeNumber(0);
    app->setStatusBarStyle(Application::StatusBarStyleLightContent);
    // The light-content style reads back as 1.
    EXPECT_EQ(app->statusBarStyle(), 1);
}

TEST(ScreenInfo, FollowsTheConfiguredScreen)
{
    // The default screen of 375 by 812 points at scale 3 gives 1125 by 2436 pixels and a 44-point
    // status bar; the override of 375 by 667 at scale 2 gives 750 by 1334 pixels and a 20-point
    // bar.
    EXPECT_EQ(Screen::mainScreen().bounds(), QRectF(0, 0, 375, 812));
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), QSize(1125, 2436));
    EXPECT_EQ(Screen::mainScreen().statusBarHeight(), 44);
    Configuration::instance().setOverrides(
        {{"screen", QVariantMap{{"width", 375}, {"height", 667}, {"scale", 2}}}});
    EXPECT_EQ(Screen::mainScreen().statusBarHeight(), 20);
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), QSize(750, 1334));
    Configuration::instance().setOverrides(
        {{"screen", QVariantMap{{"width", 896}, {"height", 414}, {"scale", 2}}}});
    // The 896 by 414 override gives 44 again, and a window made afterwards takes its frame from
    // the screen then configured.
    EXPECT_EQ(Screen::mainScreen().statusBarHeight(), 44);
    Window window;
    EXPECT_EQ(window.frame(), QRectF(0, 0, 896, 414));
}

TEST(WindowRoot, ReplacingTheRootKeepsOverlaysAndTheOldController)
{
    Window window;
    auto first = std::make_unique<CountingController>();
    auto second = std::make_unique<CountingController>();
    window.setRootViewController(first.get());
    auto *overlay = new View(QRectF(0, 0, 100, 100));
    window.addSubview(overlay);
    // The root is set while the window is hidden, so no appearance callback runs until
    // makeKeyAndVisible.
    EXPECT_EQ(first->willAppear, 0) << "a hidden window shows nothing yet";
    window.makeKeyAndVisible();
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_EQ(Application::shared()->keyWindow(), &window);
    EXPECT_EQ(first->didAppear, 1);

    window.setRootViewController(second.get());
    EXPECT_EQ(window.rootViewController(), second.get());
    // The new root's view goes in at index 0, below the overlay added earlier, rather than on top
    // of it.
    EXPECT_EQ(window.subviews(), (QList<View *>{second->view(), overlay}));
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->frame(), window.bounds());
    EXPECT_EQ(first->didDisappear, 1);
    EXPECT_EQ(second->didAppear, 1);

    window.setRootViewController(first.get());
    EXPECT_EQ(window.subviews(), (QList<View *>{first->view(), overlay}));
    // Bringing the first controller back loads its view no second time, but runs its appearance
    // callbacks again, so both reach 2.
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(first->willAppear, 2);
    EXPECT_EQ(first->didAppear, 2);
    EXPECT_EQ(second->didDisappear, 1);
}

// Start-up is measured to the first frame, so it is marked only once the whole frame is painted
// and shown: the window's subviews paint after the window itself, in the same paint pass.
TEST(WindowFirstFrame, IsMarkedAfterTheWholePaintPass)
{
    // Records whether the first frame was already marked when any of its paints ran; the OR keeps
    // an earlier true.
    class MarkWatchingView : public View
    {
    public:
        using View::View;
        int paints = 0;
        bool markedBeforePaint = false;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            View::paintEvent(event);
            ++paints;
            markedBeforePaint = markedBeforePaint || FirstFrame::isPainted();
        }
    };
    Window window;
    auto *subview = new MarkWatchingView(QRectF(0, 0, 100, 100));
    window.addSubview(subview);
    window.makeKeyAndVisible();
    // The offscreen screen shows the window on the next turn of the event loop, which paints it.
    QCoreApplication::processEvents();
    // Without a paint, a false markedBeforePaint below would prove nothing.
    ASSERT_GT(subview->paints, 0);
    EXPECT_FALSE(subview->markedBeforePaint);
    // The mark is expected only once posted events are delivered, after the paint pass has run.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(FirstFrame::isPainted());
}

// A launch screen lies over the whole window: the window itself is not painted under it, and
// the first frame is still marked once the pass is over.
TEST(WindowFirstFrame, IsMarkedWhenAViewCoversTheWholeWindow)
{
    Window window;
    // An opaque white cover with the window's own bounds.
    auto *cover = new View(window.bounds());
    cover->setBackgroundColor(Qt::white);
    window.addSubview(cover);
    window.makeKeyAndVisible();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(FirstFrame::isPainted());
}

TEST(WindowList, OrderedByLevelAndForgottenWhenDestroyed)
{
    auto normal = std::make_unique<Window>();
    auto alert = std::make_unique<Window>();
    alert->setWindowLevel(Window::LevelAlert);
    auto another = std::make_unique<Window>();
    // Windows at the same level keep their creation order, and the alert-level window goes last
    // though it was made second.
    EXPECT_EQ(Application::shared()->windows(),
              (QList<Window *>{normal.get(), another.get(), alert.get()}));
    alert->makeKeyAndVisible();
    // Destroying the key window clears the application's key window and removes it from the list.
    alert.reset();
    EXPECT_EQ(Application::shared()->keyWindow(), nullptr);
    EXPECT_EQ(Application::shared()->windows().size(), 2);
}

TEST(ControllerLifecycle, LoadsOnceAndAppearsOnEveryPresentation)
{
    Window window;
    CountingController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    // Made on the heap so the presenter can free it; the QPointer becomes null once it does.
    auto *presented = new CountingController; // owned by the presenter while shown
    QPointer<CountingController> guard(presented);
    presented->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    bool completed = false;
    // Without animation, the completion has run by the time present returns.
    root.present(presented, false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(root.presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), &root);
    EXPECT_EQ(presented->didAppear, 1);
    // A full-screen presentation makes the presenter disappear, and the presented view becomes the
    // window's last subview.
    EXPECT_EQ(root.didDisappear, 1);
    EXPECT_EQ(window.subviews().last(), presented->view());

    // An animated dismissal keeps the presentation until the clock passes its end; 0.5 s is enough
    // here.
    presented->dismiss(true);
    EXPECT_EQ(root.presentedViewController(), presented) << "still shown while it slides out";
    Clock::advance(0.5);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(root.didAppear, 2);
    EXPECT_EQ(root.loads, 1);
    // Delivers only deferred deletions, the route by which the dismissed controller is freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "an adopted controller goes after its dismissal";

    CountingController overlay;
    overlay.setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    root.present(&overlay, false);
    EXPECT_EQ(root.didDisappear, 1) << "an over-full-screen presentation leaves the presenter shown";
    CountingController second;
    root.present(&second, false);
    EXPECT_EQ(root.presentedViewController(), &overlay) << "one presentation at a time";
    // Dismissing from the presenter ends the overlay it shows.
    root.dismiss(false);
    EXPECT_EQ(overlay.didDisappear, 1);
}

} // namespace
