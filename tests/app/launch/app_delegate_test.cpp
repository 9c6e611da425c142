/*
 * Drives AppDelegate through a simulated launch and checks what it leaves behind: the window and
 * its root screen, installation marks, push and sharing registration, the delayed launch payload,
 * WeChat reply handling, push report handling and the update check. Each test builds a fresh
 * AppDelegate, installs it as the shared application's delegate and launches, while portal calls
 * go to a local TestHttpServer whose handler the test sets. Timed behaviour is stepped with
 * platform::Clock::advance, so delays such as the 0.25 s root switch or the 2 s payload post can
 * be crossed exactly. UpdateCheckTest adds a canned update reply and finds the alert the delegate
 * shows.
 */
#include "app/session/LoginCookieCopy.h"
#include "app/config/AppConfig.h"
#include "app/launch/AppDelegate.h"
#include "app/portal/BaseRequestManager.h"
#include "app/session/LoginModel.h"
#include "app/signin/LoginViewController2.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/location/LocationService.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Button.h"
#include "support/PortalBases.h"
#include "support/TestHttpServer.h"

#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/AlertView.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

// Fixture shared by the launch tests: the test server, the delegate under test and shortcuts for
// telling which screen is the window's root.
class AppDelegateTest : public ::testing::Test
{
protected:
    // Runs before each test, so the launch reads these overrides; buildNumber 120 is the build the
    // update tests compare against (121 is newer, 120 the same).
    void SetUp() override
    {
        // Every portal call of the launch goes to a local server, never out of the machine.
        QVariantMap overrides = testsupport::portalBasesAt(server.baseUrl());
        overrides.insert(AppConfig::DownloadPageHost, "https://download.example/");
        overrides.insert("buildNumber", "120");
        platform::Configuration::instance().setOverrides(overrides);
    }
    // Replaces any earlier delegate before launching. The ASSERT inside this void helper returns
    // only from the helper, not from the calling test.
    void launch(const QVariantMap &options = {})
    {
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch(options));
    }
    // The application is detached first so it is not left pointing at the delegate that reset()
    // destroys.
    void TearDown() override
    {
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
    platform::ViewController *root() const { return delegate->window()->rootViewController(); }
    // Compares identity with the delegate's own sign-in controller, not its type.
    bool signInIsRoot() const { return root() == delegate->loginViewController(); }
    // Checks only the type, so any home controller instance counts.
    bool homeIsRoot() const { return qobject_cast<PHomeViewController *>(root()) != nullptr; }

    LoginModel *login() const { return LoginModel::sharedInstance(); }
    testsupport::TestHttpServer server;
    std::unique_ptr<AppDelegate> delegate;
};

// A launch with nothing stored must leave the signed-out state and put sign-in straight in the key
// window.
TEST_F(AppDelegateTest, FirstStartMarksTheInstallationAndShowsSignInAtOnce)
{
    launch();
    EXPECT_TRUE(login()->isFirstInstall());
    EXPECT_TRUE(login()->isLoginOut());
    EXPECT_FALSE(login()->isLogin());
    EXPECT_TRUE(signInIsRoot());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->window()->backgroundColor(), QColor(Qt::white));
    // The test expects style value 1 after launch.
    EXPECT_EQ(platform::Application::shared()->statusBarStyle(), 1);
    EXPECT_TRUE(platform::LocationService::isSecureTransportEnabled());
    EXPECT_TRUE(delegate->loginViewController()->isNavigationBarHidden())
        << "the bar is hidden while the sign-in screen is on top";
    EXPECT_TRUE(delegate->loginVC()->isPatriarch());
}

// Launch steps announce themselves as "launch: <step>" log lines; the sink below checks the world
// at each announcement.
TEST_F(AppDelegateTest, LaunchStepsRunInTheirOrder)
{
    // Each step is checked for its effect when it reports itself done, and for the absence of
    // the next step's effect, so a step moved away from its report shows as well as a reordering.
    server.setHandler([](const testsupport::ReceivedRequest &request) {
        // Only push registration gets an answer; every other portal call of the launch receives a
        // 404.
        if (request.path() == QLatin1String("/push/register"))
            return testsupport::CannedReply::json(R"({"clientId":"cid-launch"})");
        return testsupport::CannedReply::json("{}", 404);
    });
    // Points the push gateway at the local server so the registration request can be read back
    // from server.requests().
    platform::Configuration::instance().setValue(QStringLiteral("pushGateway"), server.baseUrl() + "push/");
    // The guide's view lies over everything else in the window: its skip button tells it.
    auto guideOnTop = [](platform::Window *window) {
        // An empty window has no topmost view, so no guide can be on top.
        if (!window || window->subviews().isEmpty())
            return false;
        // The last subview is the topmost one, which is where the guide must lie.
        const auto buttons = window->subviews().last()->findChildren<platform::Button *>();
        return std::any_of(buttons.cbegin(), buttons.cend(), [](auto *button) { return button->title() == "跳过"; });
    };
    // The update check counts as started once a connect item with start "appUpdateInfo" is queued
    // in the shared request manager.
    auto updateCheckStarted = [] {
        const auto items = BaseRequestManager::sharedInstance()->connectItems();
        return std::any_of(items.cbegin(), items.cend(), [](const auto &item) { return item->start() == "appUpdateInfo"; });
    };
    QStringList steps;
    QStringList wrong;
    // Stays -1 until the "sharing kit" step records the queue length the payload step is measured
    // against.
    int pendingBeforePayload = -1;
    platform::Application *application = platform::Application::shared();
    platform::PushClient *push = platform::PushClient::shared();
    // The sink sees every log line; mid(8) strips the eight-character "launch: " prefix to leave
    // the step name.
    const int sink = platform::Log::addSink([&](const QString &line) {
        if (!line.startsWith(QLatin1String("launch: ")))
            return;
        const QString step = line.mid(8);
        steps << step;
        platform::Window *window = delegate->window();
        const bool keyShown = window && application->keyWindow() == window;
        // Both conditions are needed: options 7 and a state that has left Idle.
        const bool pushStarted = push->notificationOptions() == 7 && push->state() != platform::PushClient::State::Idle;
        const bool kitRegistered = platform::SharingKit::isRegistered() && platform::WeChatClient::isRegistered();
        const bool guideShown = guideOnTop(window);
        bool ok = false;
        // Status bar is set before any window exists; "window" still sees the count of 7 set
        // before launch, so the reset must come later in "binding count".
        if (step == "status bar")
            ok = application->statusBarStyle() == 1 && !window;
        else if (step == "window")
            ok = window && window->backgroundColor() == QColor(Qt::white) && delegate->regidFailedCount() == 7;
        else if (step == "binding count")
            ok = delegate->regidFailedCount() == 0 && !login()->isFirstInstall();
        else if (step == "installation marks")
            ok = login()->isFirstInstall() && login()->isLoginOut() && !window->rootViewController();
        else if (step == "first root")
            ok = window->rootViewController() != nullptr && !keyShown;
        else if (step == "key window")
            ok = keyShown && !platform::LocationService::isSecureTransportEnabled();
        else if (step == "location")
            ok = platform::LocationService::isSecureTransportEnabled() && push->notificationOptions() == 0;
        else if (step == "push client")
            ok = pushStarted && !kitRegistered;
        else if (step == "sharing kit") {
            // The kit must be registered with the keys from AppConfig, not merely registered.
            ok = kitRegistered && platform::SharingKit::kitKey() == AppConfig::shareKitAppKey()
                && platform::WeChatClient::appId() == AppConfig::wechatAppId();
            // Recorded here so the next step can require exactly one more queued main-queue block,
            // the delayed payload post.
            pendingBeforePayload = platform::MainQueue::pendingCount();
        } else if (step == "launch payload")
            ok = platform::MainQueue::pendingCount() == pendingBeforePayload + 1 && !guideShown;
        else if (step == "first-run guide")
            ok = guideShown && !updateCheckStarted();
        else if (step == "update check")
            ok = updateCheckStarted();
        // A failed check records the step name, so the final message lists every step that went
        // wrong.
        if (!ok)
            wrong << step;
    });
    // Turned off beforehand so "key window" can see it still off and "location" see it turned on.
    platform::LocationService::setSecureTransportEnabled(false);
    delegate = std::make_unique<AppDelegate>();
    delegate->setRegidFailedCount(7); // the launch starts the run's count again
    platform::Application::shared()->setDelegate(delegate.get());
    // Launched directly rather than through launch() so the count and the sink are in place before
    // the launch begins.
    ASSERT_TRUE(application->launch());
    // Removed before the later assertions, since the sink captures this test's locals by
    // reference.
    platform::Log::removeSink(sink);
    EXPECT_EQ(steps, QStringList({"status bar", "window", "binding count", "installation marks", "first root",
                                  "key window", "location", "push client", "sharing kit", "launch payload",
                                  "first-run guide", "update check"}));
    // Joins the failing steps into the failure message.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();

    // The push client registers with the program's own identifiers and reports to the delegate.
    ASSERT_TRUE(testsupport::waitUntil([&] { return login()->c_id() == QLatin1String("cid-launch"); }));
    // Finds the registration among all requests the server received during the launch.
    const auto registration = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                           [](const auto &r) { return r.path() == QLatin1String("/push/register"); });
    ASSERT_NE(registration, server.requests().cend());
    // The body is read as a URL-encoded form.
    const QUrlQuery form(QString::fromUtf8(registration->body));
    EXPECT_EQ(form.queryItemValue("appId").toStdString(), AppConfig::pushAppId().toStdString());
    EXPECT_EQ(form.queryItemValue("appKey").toStdString(), AppConfig::pushAppKey().toStdString());
}

// A stored "launched" flag must suppress the first-run guide.
TEST_F(AppDelegateTest, GuideIsNotShownOnceLaunchedIsStored)
{
    // Written before launch, since the guide decision is made during launch.
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
    launch();
    const auto subviews = delegate->window()->subviews();
    for (platform::View *view : subviews) {
        if (view->objectName() == QLatin1String("statusBarBackground"))
            continue; // the sign-in screen paints the status strip as it appears
        // Any view other than the status strip must be the root's own view.
        EXPECT_EQ(view, root()->view()) << "nothing but the root lies in the window";
    }
}

// Table of stored sign-in states; only flag true with a token expects the plain first root.
TEST_F(AppDelegateTest, RootChoiceFollowsFlagAndToken)
{
    struct Case { bool flag; const char *token; bool blankRoot; };
    // For example {true, nullptr}: the flag alone is not enough, so no blank root is expected.
    const Case cases[] = {
        {false, nullptr, false},
        {false, "tok", false},
        {true, nullptr, false},
        {true, "tok", true},
    };
    for (const Case &c : cases) {
        // Labels each failure with its case, showing "nil" for an absent token.
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " token " << (c.token ? c.token : "nil"));
        // Stored before the delegate exists so the launch reads this case's state.
        login()->setIsLogin(c.flag);
        login()->setLogin_token(c.token ? QString::fromLatin1(c.token) : QString());
        bool blankSeen = false;
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        // Watch the first root: a restored login shows a plain screen until the sign-in answers.
        QObject context;
        auto *app = platform::Application::shared();
        // Captures the root at the moment the window becomes key; the connection ends when context
        // goes out of scope at the end of the iteration.
        QObject::connect(app, &platform::Application::keyWindowChanged, &context, [&](platform::Window *window) {
            if (!window)
                return;
            auto *first = window->rootViewController();
            // Blank means a root that is neither the sign-in type, the delegate's sign-in
            // controller nor the home.
            blankSeen = first && !qobject_cast<LoginViewController2 *>(first)
                        && first != delegate->loginViewController() && !qobject_cast<PHomeViewController *>(first);
        });
        // The launch result is not checked here; only the first root matters.
        app->launch();
        EXPECT_EQ(blankSeen, c.blankRoot);
        // Runs any pending timer, such as a delayed switch, while this delegate still exists.
        platform::Clock::advance(1);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// Setting the flag schedules the switch; unsetting it takes effect at once and cancels a pending
// switch.
TEST_F(AppDelegateTest, FlagDecidesTheRootAndSignOutInsideTheDelayWins)
{
    launch();
    login()->setLogin_token(QStringLiteral("tok"));

    login()->setIsLogin(true);
    EXPECT_TRUE(signInIsRoot()) << "the web home follows only after 0.25 s";
    // 0.2 s plus the 0.05 s below reaches the 0.25 s delay exactly, so the first check stays on
    // sign-in and the second sees the home.
    platform::Clock::advance(0.2);
    EXPECT_TRUE(signInIsRoot());
    platform::Clock::advance(0.05);
    EXPECT_TRUE(homeIsRoot());
    // The switch to the home also sets this mark.
    EXPECT_TRUE(login()->isNotBeforeVersion());

    login()->setIsLogin(false);
    EXPECT_TRUE(signInIsRoot()) << "NO switches at once";

    // YES at 0 s, NO at 0.1 s, then 1 s more passes the 0.25 s point; the YES timer must not bring
    // the home back.
    login()->setIsLogin(true);
    platform::Clock::advance(0.1);
    login()->setIsLogin(false);
    platform::Clock::advance(1);
    EXPECT_TRUE(signInIsRoot()) << "a NO inside the delay is not overridden by the earlier YES";

    // An empty token makes a later YES count as signed out.
    login()->setLogin_token(QString());
    login()->setIsLogin(true);
    platform::Clock::advance(1);
    EXPECT_TRUE(signInIsRoot()) << "YES without a token counts as signed out";
}

// The home is set up while the switch waits (so that its page can load meanwhile) and lies out of
// sight beside the window until it becomes the root; a sign-out inside the wait takes it away.
TEST_F(AppDelegateTest, TheHomeIsSetUpOutOfSightWhileTheSwitchWaits)
{
    // The home controller exists and is loaded while sign-in is still root.
    launch();
    login()->setLogin_token(QStringLiteral("tok"));
    login()->setIsLogin(true);
    PHomeViewController *home = delegate->homeNavViewController();
    ASSERT_TRUE(home->isViewLoaded()) << "set up at once";
    EXPECT_TRUE(signInIsRoot());
    EXPECT_EQ(home->view()->superview(), delegate->window());
    // Its frame lies outside the window bounds, so it is attached yet not visible.
    EXPECT_FALSE(delegate->window()->bounds().intersects(home->view()->frame())) << "out of sight";
    EXPECT_FALSE(home->isAppearingOrAppeared());
    // After the full 0.25 s the home takes the window bounds and has appeared.
    platform::Clock::advance(0.25);
    ASSERT_TRUE(homeIsRoot());
    EXPECT_EQ(home->view()->frame(), delegate->window()->bounds());
    EXPECT_TRUE(home->isAppeared());

    // Out and back in re-lays the home beside the window; a further NO detaches it.
    login()->setIsLogin(false);
    login()->setIsLogin(true);
    EXPECT_EQ(home->view()->superview(), delegate->window()) << "laid beside again for the next switch";
    login()->setIsLogin(false);
    EXPECT_EQ(home->view()->superview(), nullptr) << "the switch no longer comes";
    platform::Clock::advance(1);
    EXPECT_TRUE(signInIsRoot());
    EXPECT_EQ(home->view()->superview(), nullptr);
}

// Switching back and forth must reuse the same home and sign-in objects rather than build new
// ones.
TEST_F(AppDelegateTest, ScreensAreKeptWhileTheyTakeTurns)
{
    launch();
    login()->setLogin_token(QStringLiteral("tok"));
    PHomeViewController *home = delegate->homeNavViewController();
    auto *signIn = delegate->loginViewController();
    login()->setIsLogin(true);
    platform::Clock::advance(0.25);
    login()->setIsLogin(false);
    login()->setIsLogin(true);
    platform::Clock::advance(0.25);
    EXPECT_EQ(root(), home);
    EXPECT_EQ(delegate->loginViewController(), signIn);
}

// The push payload given at launch is posted as the notification's object after 2 s.
TEST_F(AppDelegateTest, LaunchPayloadIsPostedTwoSecondsLater)
{
    QList<QVariant> objects;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("backGeTuiPushLoadNewWeb"), nullptr,
        [&](const platform::Notification &n) { objects << n.object; });
    // Stored under "payload"; the posted object must equal this map.
    const QVariantMap payload{{"payload", "https://school.example/notice/1"}};
    launch({{platform::Application::LaunchOptionsRemoteNotificationKey, payload}});
    // 1.9 s is still short; the next 0.1 s reaches exactly 2 s.
    platform::Clock::advance(1.9);
    EXPECT_TRUE(objects.isEmpty());
    platform::Clock::advance(0.1);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.first().toMap(), payload);
}

// Without launch options the post still happens, with an invalid object.
TEST_F(AppDelegateTest, LaunchWithoutPayloadPostsNoObject)
{
    QList<QVariant> objects;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("backGeTuiPushLoadNewWeb"), nullptr,
        [&](const platform::Notification &n) { objects << n.object; });
    launch();
    platform::Clock::advance(2);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_FALSE(objects.first().isValid());
}

// Becoming active resets the icon badge to 0 whatever it was.
TEST_F(AppDelegateTest, BecomingActiveClearsTheBadge)
{
    launch();
    platform::Application::shared()->setApplicationIconBadgeNumber(5);
    delegate->didBecomeActive();
    EXPECT_EQ(platform::Application::shared()->applicationIconBadgeNumber(), 0);
}

// The two systemVersion values steer the delegate's two ways of styling the bar; both must give
// the same opaque colour.
TEST_F(AppDelegateTest, SignInBarTakesTheThemeColourOnBothSystemBranches)
{
    for (const char *version : {"16.0", "13.0"}) {
        SCOPED_TRACE(version);
        platform::Configuration::instance().setValue(QStringLiteral("systemVersion"), QString::fromLatin1(version));
        launch();
        platform::NavigationBar *bar = delegate->loginViewController()->navigationBar();
        // RGB 61, 209, 135 is the colour both branches must produce.
        EXPECT_EQ(bar->effectiveBackgroundColor(), QColor(61, 209, 135));
        EXPECT_FALSE(bar->isTranslucent());
        // Called inside the loop to drop this delegate before the next launch; the fixture's
        // TearDown runs again at the end, on an empty pointer.
        TearDown();
    }
}

} // namespace

namespace {

// Checks only the format of the configured app id: "wx" and sixteen lowercase hex digits.
TEST(AppConfigDefaults, WechatAppIdIsWxAndSixteenLowercaseHexDigits)
{
    const QString appId = AppConfig::defaults().value(AppConfig::WechatAppId).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^wx[0-9a-f]{16}$")).match(appId).hasMatch()) << appId.toStdString();
    // The accessor must return the same value as the defaults table.
    EXPECT_EQ(AppConfig::wechatAppId(), appId);
}

// A reply URL whose scheme is the app id is accepted and turned into a WechatAuthCode post 0.5 s
// later.
TEST_F(AppDelegateTest, WechatReplyBecomesAuthCodeHalfASecondLater)
{
    launch();
    platform::WeChatClient::registerApp(AppConfig::wechatAppId(), AppConfig::wechatUniversalLink());
    QList<QVariantMap> posted;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("WechatAuthCode"), nullptr,
        [&](const platform::Notification &n) { posted << n.object.toMap(); });

    // The scheme is the app id itself; code and state come from the query.
    const QUrl reply(AppConfig::wechatAppId() + QStringLiteral("://oauth?code=C0DE&state=s-1"));
    EXPECT_TRUE(platform::Application::shared()->handleOpenURL(reply));
    // 0.4 s plus 0.1 s reaches the 0.5 s delay exactly.
    platform::Clock::advance(0.4);
    EXPECT_TRUE(posted.isEmpty());
    platform::Clock::advance(0.1);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first(), (QVariantMap{{"code", "C0DE"}, {"state", "s-1"}}));

    // An unknown scheme returns false and schedules nothing.
    EXPECT_FALSE(platform::Application::shared()->handleOpenURL(QUrl(QStringLiteral("other://oauth?code=x"))));
    platform::Clock::advance(1);
    EXPECT_EQ(posted.size(), 1) << "an address the WeChat client does not know is refused";
}

// Each reply has its own 0.5 s timer: the first at 0 s posts at 0.5 s, the second at 0.2 s posts
// at 0.7 s.
TEST_F(AppDelegateTest, TwoWechatRepliesGiveTwoPostsEachHalfASecondAfterItsReply)
{
    launch();
    QList<QVariantMap> posted;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("WechatAuthCode"), nullptr, [&](const platform::Notification &n) { posted << n.object.toMap(); });
    const QString scheme = AppConfig::wechatAppId();
    EXPECT_TRUE(platform::Application::shared()->handleOpenURL(QUrl(scheme + "://oauth?code=first&state=a")));
    platform::Clock::advance(0.2);
    EXPECT_TRUE(platform::Application::shared()->handleOpenURL(QUrl(scheme + "://oauth?state=b"))); // cancelled
    // Total elapsed is 0.5 s, so only the first reply has posted.
    platform::Clock::advance(0.3);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.last(), (QVariantMap{{"code", "first"}, {"state", "a"}}));
    // At 0.6 s the second is still pending; at 0.7 s it posts.
    platform::Clock::advance(0.1);
    EXPECT_EQ(posted.size(), 1);
    platform::Clock::advance(0.1);
    ASSERT_EQ(posted.size(), 2);
    // A reply with no code posts an empty code string.
    EXPECT_EQ(posted.last(), (QVariantMap{{"code", ""}, {"state", "b"}}));
}

// Arrivals become the web home's notifications while someone is signed in; while nobody is, a
// push (meant for whoever was bound before) is logged and not presented. Completions run alike.
TEST_F(AppDelegateTest, PushReportsBecomeNotificationsWhileSignedIn)
{
    // Each delivery path is run once signed in and once signed out against the same observers.
    launch();
    QStringList names;
    QList<QVariant> objects;
    for (const char *name : {"GeTuiPushLoadNewWeb", "backGeTuiPushLoadNewWeb"})
        platform::NotificationCenter::defaultCenter()->addObserver(
            QString::fromLatin1(name), nullptr, [&](const platform::Notification &n) {
                names << n.name;
                objects << n.object;
            });
    QStringList logged;
    const int sink = platform::Log::addSink([&](const QString &line) { logged << line; });
    const QVariantMap userInfo{{"payload", "https://school.example/p"}};
    // For each case the lists are cleared so counts reflect that case alone.
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        login()->setIsLogin(signedIn);
        names.clear();
        objects.clear();
        logged.clear();
        int presentation = -1, fetch = -1, silentFetch = -1;
        // The delegate's accept decision follows the sign-in flag.
        EXPECT_EQ(delegate->acceptsNotification(userInfo), signedIn) << "the desktop shows none while signed out";
        delegate->willPresentNotification(userInfo, [&](int options) { presentation = options; });
        delegate->didReceiveNotification(userInfo, [&](int result) { fetch = result; });
        // A silent payload goes through the same signed-in check as the other two paths.
        delegate->didReceivePayload("{}", "t", "m", false, "a", [&](int result) { silentFetch = result; });
        if (signedIn) {
            EXPECT_EQ(names, (QStringList{"GeTuiPushLoadNewWeb", "backGeTuiPushLoadNewWeb"}));
            EXPECT_EQ(objects.value(0).toMap(), userInfo);
        } else {
            EXPECT_EQ(names, QStringList());
        }
        // Signed out, each of the three delivery paths logs one line, giving three.
        EXPECT_EQ(logged.filter("while nobody is signed in was not presented").size(), signedIn ? 0 : 3);
        EXPECT_EQ(presentation, 0) << "nothing is presented in front";
        // Both fetch completions report 1 in either state.
        EXPECT_EQ(fetch, 1);
        EXPECT_EQ(silentFetch, 1);
    }
    platform::Log::removeSink(sink);

    // The registered client id is stored on the shared login model.
    delegate->didRegisterClient(QStringLiteral("cid-42"));
    EXPECT_EQ(login()->c_id(), QStringLiteral("cid-42"));
}

// Both triggers pass through the presentation and response methods; only Push ones post.
TEST_F(AppDelegateTest, NotificationCentreMethodsWriteTheirFlagsAndPostOnlyPushes)
{
    launch();
    QStringList names;
    for (const char *name : {"GeTuiPushLoadNewWeb", "backGeTuiPushLoadNewWeb"})
        platform::NotificationCenter::defaultCenter()->addObserver(
            QString::fromLatin1(name), nullptr, [&](const platform::Notification &n) {
                names << n.name + ":" + n.object.toMap().value("payload").toString();
            });
    // Builds a delivered notification whose payload names its trigger, so posts show which trigger
    // produced them.
    auto notification = [](platform::NotificationRequest::Trigger trigger) {
        platform::UserNotification delivered;
        delivered.request.trigger = trigger;
        delivered.request.content.userInfo = {{"payload", trigger == platform::NotificationRequest::Trigger::Push ? "push" : "local"}};
        return delivered;
    };
    // Set to 5 so the reset to 0 on presentation is visible.
    login()->setMessageCount(5);
    int options = -1, responses = 0;
    for (auto trigger : {platform::NotificationRequest::Trigger::Local, platform::NotificationRequest::Trigger::Push}) {
        // Presentation clears the message count, marks the app not in background and presents with
        // options 0.
        delegate->userNotificationCenter(nullptr, notification(trigger), [&](int presented) { options = presented; });
        EXPECT_EQ(login()->messageCount(), 0);
        EXPECT_FALSE(delegate->isAppBackground());
        EXPECT_EQ(options, 0);
        // Responding marks the app as in background and calls the completion each time.
        delegate->userNotificationCenter(nullptr, platform::NotificationResponse{notification(trigger)}, [&] { ++responses; });
        EXPECT_TRUE(delegate->isAppBackground());
    }
    EXPECT_EQ(responses, 2);
    // Two posts, both from the Push trigger; the Local trigger posts nothing.
    EXPECT_EQ(names, (QStringList{"GeTuiPushLoadNewWeb:push", "backGeTuiPushLoadNewWeb:push"}));
}

} // namespace

namespace {

// Adds a canned update reply and a way to find the alert the delegate shows.
class UpdateCheckTest : public AppDelegateTest
{
protected:
    // Launches against a portal whose update reply carries the given build and force mark, and
    // answers the alert shown, or null.
    platform::AlertView *launchWithUpdate(const QVariant &build, const QVariant &force,
                                          const QVariant &notes = QStringLiteral("修复了已知问题"))
    {
        // Keys as the portal reply uses them, bulid_no and is_force, spelled as the delegate reads
        // them.
        QVariantMap data{{"bulid_no", build}, {"is_force", force}};
        // An invalid notes value leaves the key out of the reply entirely.
        if (notes.isValid())
            data.insert("version_content", notes);
        // Wrapped in a code 200 envelope with the data under "data".
        const QByteArray body = platform::variantToJson(QVariantMap{{"code", 200}, {"data", data}});
        server.setHandler([body](const testsupport::ReceivedRequest &request) {
            if (request.queryValue("start") == "appUpdateInfo")
                return testsupport::CannedReply::json(body);
            return testsupport::CannedReply::json("{}", 404);
        });
        launch();
        // Every reply of the launch delivered: the update check has answered.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return std::any_of(server.requests().cbegin(), server.requests().cend(),
                               [](const auto &r) { return r.queryValue("start") == "appUpdateInfo"; })
                && BaseRequestManager::sharedInstance()->connectItems().isEmpty();
        }));
        return shownAlert();
    }
    // Returns the first alert among the window's children that is showing, or null.
    platform::AlertView *shownAlert() const
    {
        const auto alerts = delegate->window()->findChildren<platform::AlertView *>();
        for (platform::AlertView *alert : alerts)
            if (alert->isShowing())
                return alert;
        return nullptr;
    }
};

// The request must carry the configured build, the app name and the OS string.
TEST_F(UpdateCheckTest, RequestCarriesOwnBuildAndAppName)
{
    launchWithUpdate(120, 0);
    const auto it = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                 [](const auto &r) { return r.queryValue("start") == "appUpdateInfo"; });
    ASSERT_NE(it, server.requests().cend());
    // 120 comes from the buildNumber override set in SetUp.
    EXPECT_EQ(it->queryValue("cur_bulid_no"), QStringLiteral("120"));
    EXPECT_EQ(it->queryValue("app_name"), QStringLiteral("kova_zanq_p"));
    EXPECT_EQ(it->queryValue("app_os"), QStringLiteral("IOS"));
}

// Notes that are absent, null, a number or an object all give an empty alert message.
TEST_F(UpdateCheckTest, ReleaseNotesThatAreNoTextShowAnEmptyMessage)
{
    // An invalid QVariant omits the key, nullptr becomes JSON null, and the others keep their JSON
    // type.
    const QVariant notes[] = {QVariant(), QVariant::fromValue(nullptr), 3, QVariantMap{{"text", "x"}}};
    for (const QVariant &note : notes) {
        SCOPED_TRACE(note.typeName() ? note.typeName() : "missing");
        platform::AlertView *alert = launchWithUpdate(121, 0, note);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), QString());
        // Tapping index 0 dismisses the alert before the delegate is dropped for the next case.
        alert->clickButtonAtIndex(0);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// A reply build equal to the own build, 120, shows no alert.
TEST_F(UpdateCheckTest, SameBuildShowsNothing)
{
    EXPECT_EQ(launchWithUpdate(120, 0), nullptr);
}

// Tag 102 marks this alert; index 0 is the cancel button and index 1 opens the download page.
TEST_F(UpdateCheckTest, OptionalUpdateOpensDownloadOnConfirmAndCloses)
{
    platform::AlertView *alert = launchWithUpdate(121, 0);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("版本更新"));
    EXPECT_EQ(alert->message(), QStringLiteral("修复了已知问题"));
    EXPECT_EQ(alert->tag(), 102);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
    alert->clickButtonAtIndex(1);
    EXPECT_EQ(platform::Application::shared()->openedURLs().size(), 1);
    EXPECT_EQ(shownAlert(), nullptr);
}

// String "121" and "0" are read the same as the numbers.
TEST_F(UpdateCheckTest, OptionalUpdateCancelledDoesNothingElse)
{
    platform::AlertView *alert = launchWithUpdate("121", "0");
    ASSERT_NE(alert, nullptr);
    alert->clickButtonAtIndex(0);
    EXPECT_TRUE(platform::Application::shared()->openedURLs().isEmpty());
    EXPECT_EQ(shownAlert(), nullptr);
}

// A forced update signs out, clears stored credentials and the cookie copy, and keeps its
// single-button alert.
TEST_F(UpdateCheckTest, ForcedUpdateSignsOutAndNeverCloses)
{
    login()->setUserName(QStringLiteral("parent"));
    login()->setPassword(QStringLiteral("pw"));
    // Credentials and cookie copy are stored first so their clearing can be seen.
    LoginCookieCopy::saveFromSharedStore();
    platform::AlertView *alert = launchWithUpdate(121, "1");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tag(), 101);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // Signing in after the alert appears lets the test see the forced sign-out undo it.
    login()->setLogin_token(QStringLiteral("tok"));
    login()->setIsLogin(true);
    platform::Clock::advance(0.25);

    alert->clickButtonAtIndex(0);
    // The opened URL is the DownloadPageHost override followed by the download page path.
    EXPECT_EQ(platform::Application::shared()->openedURLs().value(0),
              QUrl("https://download.example/pages/official/h5/download.jsp"));
    EXPECT_FALSE(login()->isLogin());
    EXPECT_TRUE(signInIsRoot());
    EXPECT_EQ(login()->userName(), QString(""));
    EXPECT_EQ(login()->password(), QString(""));
    EXPECT_FALSE(LoginCookieCopy::exists());
    EXPECT_EQ(shownAlert(), alert) << "the forced alert stays";
    // A second tap opens the page again, since the forced alert never closes.
    alert->clickButtonAtIndex(0);
    EXPECT_EQ(platform::Application::shared()->openedURLs().size(), 2) << "each tap repeats the confirm";
}

} // namespace
