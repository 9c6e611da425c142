// The splash advert at launch against the local portal: the configuration made from the
// portal's list, the finish notice posted exactly once whatever the portal answered, a tap that
// changes nothing, and the sign-in screen's pending message shown when the advert ends.
#include "app/launch/AppDelegate.h"
#include "app/splash/KOVASplashAdManager.h"
#include "app/session/LoginModel.h"
#include "app/signin/LoginViewController2.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/launchad/LaunchAd.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using platform::LaunchAd;
using portalsim::PortalReply;
using portalsim::ReceivedRequest;
using portalsim::PortalSimulator;

namespace {

TEST(SplashAdConfiguration, FirstAdvertOfTheListWithHttpInFront)
{
    struct Case { const char *name; QVariant data; QString image; QVariant link; };
    const QVariantMap first{{"img_url", "//cdn.test/a.png"}, {"link_url", "https://school.test/a"}};
    const Case cases[] = {
        {"no scheme", QVariantList{first, QVariantMap{{"img_url", "https://cdn.test/b.png"}}}, "http://cdn.test/a.png",
         "https://school.test/a"},
        {"https kept", QVariantList{QVariantMap{{"img_url", "https://cdn.test/b.png"}}}, "https://cdn.test/b.png", QString()},
        {"http kept", QVariantList{QVariantMap{{"img_url", "http://cdn.test/c.png"}}}, "http://cdn.test/c.png", QString()},
        {"no image address", QVariantList{QVariantMap{{"link_url", "x"}}}, "http:", "x"},
        {"empty list", QVariantList{}, "http:", QString()},
        {"no list", QVariantMap{{"img_url", "//cdn.test/a.png"}}, "http:", QString()},
        {"nothing", QVariant(), "http:", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::LaunchAdConfiguration configuration = KOVASplashAdManager::configurationFor(c.data);
        EXPECT_EQ(configuration.imageAddress, c.image);
        EXPECT_EQ(configuration.openModel.toString(), c.link.toString());
        EXPECT_EQ(configuration.duration, 3);
        EXPECT_EQ(configuration.finishAnimationDuration, 0.8);
        EXPECT_EQ(configuration.finishAnimation, platform::LaunchAdConfiguration::FinishAnimation::GrowAndFade);
        EXPECT_EQ(configuration.skipButton, platform::LaunchAdConfiguration::SkipButton::CountdownText);
        EXPECT_EQ(configuration.frame, platform::Screen::mainScreen().bounds());
        EXPECT_EQ(configuration.contentMode, platform::ImageView::ContentMode::ScaleAspectFill);
        EXPECT_EQ(configuration.imageOption, platform::LaunchAdConfiguration::ImageOption::Default);
        EXPECT_FALSE(configuration.animatedImageCyclesOnce) << "an animated advert repeats";
        EXPECT_FALSE(configuration.showsOnEnterForeground);
    }
}

// Heights in the first list all give the 1284x2778 picture; everything else falls back to
// 1242x2208, including no height at all. The choice goes by exact height, not by a threshold: 2436
// gives the tall picture, 2437 gives the other, and 2340 (below 2436) still gives the tall one.
TEST(SplashAdLocal, ThePictureFollowsTheScreensCurrentModeHeight)
{
    const QString tall = QStringLiteral("LaunchAd_1284X2778.png");
    const QString other = QStringLiteral("LaunchAd_1242X2208.png");
    for (int height : {2436, 1792, 2688, 2340, 2532, 2778, 2556, 2796})
        EXPECT_EQ(KOVASplashAdManager::localImageName(height), tall) << height;
    // std::optional lets the empty case stand for a screen whose mode height is unknown;
    // value_or(-1) only labels the failure message and never reaches localImageName.
    for (std::optional<int> height : {std::optional<int>(2208), std::optional<int>(1334), std::optional<int>(1136),
                                      std::optional<int>(2436 + 1), std::optional<int>()})
        EXPECT_EQ(KOVASplashAdManager::localImageName(height), other) << height.value_or(-1);

    // Both are pictures of the program's own resources, at the sizes their names give.
    EXPECT_EQ(platform::Image::named(tall).size(), QSize(1284, 2778));
    // Image::named loads the real resources, so a renamed or missing picture fails here with a
    // size mismatch rather than at launch.
    EXPECT_EQ(platform::Image::named(other).size(), QSize(1242, 2208));
}

// Height 2436 picks the tall picture. The local advert names a bundled image and leaves the
// address empty, so nothing is downloaded. Unlike the portal's configuration it plays an animated
// picture once and ends with Fade instead of GrowAndFade; duration, frame and skip button match.
TEST(SplashAdLocal, ConfigurationOfTheLocalAdvert)
{
    const platform::LaunchAdConfiguration configuration = KOVASplashAdManager::localConfiguration(2436);
    EXPECT_EQ(configuration.imageName, "LaunchAd_1284X2778.png");
    EXPECT_TRUE(configuration.imageAddress.isEmpty());
    EXPECT_EQ(configuration.duration, 3);
    EXPECT_EQ(configuration.frame, platform::Screen::mainScreen().bounds());
    EXPECT_TRUE(configuration.animatedImageCyclesOnce) << "an animated picture plays once";
    EXPECT_EQ(configuration.contentMode, platform::ImageView::ContentMode::ScaleAspectFill);
    EXPECT_EQ(configuration.finishAnimation, platform::LaunchAdConfiguration::FinishAnimation::Fade);
    EXPECT_EQ(configuration.finishAnimationDuration, 0.8);
    EXPECT_EQ(configuration.skipButton, platform::LaunchAdConfiguration::SkipButton::CountdownText);
    EXPECT_FALSE(configuration.showsOnEnterForeground);
}

// Each test gets its own simulated portal, and the configuration overrides point every request the
// program makes at it; finishes counts every finish notice the manager posts.
class SplashAdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A zero from start stops the test before any override is set, so nothing is sent to a
        // portal that is not listening.
        ASSERT_NE(portal.start(), 0);
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(portal.port()));
    }
    void TearDown() override { stop(); }

    // A start of the program: the manager exists before the launch, as in main().
    void launch()
    {
        // The observer is added before launch so a finish notice posted during launch is counted;
        // it is added again on each launch, which is why the looping test resets finishes before
        // each launch.
        KOVASplashAdManager::shareManager();
        platform::NotificationCenter::defaultCenter()->addObserver(
            KOVASplashAdManager::finishNotification(), nullptr, [this](const platform::Notification &) { ++finishes; });
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
    }
    void stop()
    {
        // The application drops its pointer before the delegate is destroyed, so nothing can reach
        // a freed delegate between the two steps.
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
    // Waits until exactly count advert requests have reached the portal, then runs the event loop
    // twice so the reply and whatever it queues are handled before a test moves the clock.
    void waitForTheAdvertRequest(int count)
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return portal.requests("listAd4App").size() == count; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    LaunchAd *ad() const { return LaunchAd::shared(); }

    PortalSimulator portal;
    std::unique_ptr<AppDelegate> delegate;
    int finishes = 0;
};

// The advert lasts 3 s and its finish animation 0.8 s, so the notice comes 3.8 s after showing: at
// 3.79 s there is none, at 3.80 s exactly one. Ten more seconds add none.
TEST_F(SplashAdTest, TheAdvertShowsOverTheWindowAndFinishesOnce)
{
    launch();
    // Being the window's last subview puts the advert above everything launch adds to the window.
    EXPECT_EQ(delegate->window()->subviews().last(), ad()->view()) << "over the guide and the root";
    ASSERT_TRUE(testsupport::waitUntil([&] { return ad()->phase() == LaunchAd::Phase::Showing; }));
    EXPECT_EQ(portal.requests("listAd4App").first().queryValue("terminal"), "ios");

    // A point inside the screen, so the tap lands on the advert itself; the advert has a link only
    // when the portal sends one.
    delegate->window()->tapAt(QPointF(180, 500));
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Showing) << "a tap keeps the advert";
    EXPECT_TRUE(platform::Application::shared()->openedURLs().isEmpty()) << "and opens nothing";

    platform::Clock::advance(3.79);
    EXPECT_EQ(finishes, 0);
    platform::Clock::advance(0.01);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(ad()->view(), nullptr);
    platform::Clock::advance(10);
    EXPECT_EQ(finishes, 1);
}

// Four portal outcomes that leave no advert. In each, the finish comes exactly 2 s after the
// advert request has been handled, and the advert's view stays over the window until then. The
// extra 40 s checks that a late reply (the held case) neither shows an advert nor posts a second
// notice.
TEST_F(SplashAdTest, WithoutAnAdvertTheFinishComesAfterTheDataWait)
{
    struct Case { const char *name; PortalSimulator::Handler reply; };
    const Case cases[] = {
        {"empty list", [](const ReceivedRequest &) { return PortalReply::success(QVariantList{}); }},
        {"failed request", [](const ReceivedRequest &) { return PortalReply::raw("", "text/html", 500); }},
        {"portal refuses", [](const ReceivedRequest &) { return PortalReply::failure(1, "无广告"); }},
        {"no answer", [](const ReceivedRequest &) { return PortalReply::held(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler is set before launch so the launch's own request gets this case's reply.
        portal.setHandler("listAd4App", c.reply);
        finishes = 0;
        // Requests pile up in the one portal across cases, so the count is taken relative to what
        // came before.
        const int before = portal.requests("listAd4App").size();
        launch();
        waitForTheAdvertRequest(before + 1);
        platform::Clock::advance(1.99);
        EXPECT_EQ(finishes, 0);
        EXPECT_NE(ad()->view(), nullptr);
        platform::Clock::advance(0.01);
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(ad()->view(), nullptr);
        platform::Clock::advance(40); // a reply after the wait shows nothing and reports nothing
        EXPECT_EQ(finishes, 1);
        // The delegate and the program's shared state are reset so the next case launches from
        // scratch.
        stop();
        testsupport::restart();
    }
}

// Nothing in the program shows it; when shown, its picture comes at once (no data to wait for)
// and it ends like the portal's advert, fading without growing.
TEST_F(SplashAdTest, TheLocalAdvertShowsItsPictureAtOnceAndEndsOnce)
{
    // No delegate is launched here, so the test supplies the key window the advert is added to.
    platform::Window window;
    window.makeKeyAndVisible();
    platform::NotificationCenter::defaultCenter()->addObserver(
        KOVASplashAdManager::finishNotification(), nullptr, [this](const platform::Notification &) { ++finishes; });
    KOVASplashAdManager::shareManager()->localLaunchAd();
    ASSERT_EQ(ad()->phase(), LaunchAd::Phase::Showing);
    EXPECT_EQ(window.subviews().last(), ad()->view());
    EXPECT_TRUE(portal.requests("listAd4App").isEmpty());

    // At 3 s the finish animation has begun; transform and alpha are checked at that moment, so a
    // grow would already show as a non-identity transform.
    platform::Clock::advance(3);
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finishing);
    EXPECT_EQ(ad()->view()->transform(), QTransform()) << "it fades without growing";
    EXPECT_DOUBLE_EQ(ad()->view()->alpha(), 0);
    // 3 + 0.8 s: the notice comes when the fade ends, and only once.
    platform::Clock::advance(0.8);
    EXPECT_EQ(finishes, 1);
    platform::Clock::advance(10);
    EXPECT_EQ(finishes, 1);
}

// A stored login with a token the portal refuses, and an empty advert list so the launch waits the
// 2 s data wait before finishing. The sign-in screen's message is held back until then.
TEST_F(SplashAdTest, ARefusedTokenSignInShowsItsMessageWhenTheAdvertEnds)
{
    LoginModel *login = LoginModel::sharedInstance();
    login->setSiteCode(PortalSimulator::demoSiteCode());
    login->setLogin_token(QStringLiteral("expired"));
    login->setIsLogin(true);
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("JurisdictionNotice"));
    portal.setHandler("listAd4App", [](const ReceivedRequest &) { return PortalReply::success(QVariantList{}); });
    launch();
    // The refused sign-in clears the login flag; the sign-in screen exists from that point on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !login->isLogin(); }));
    platform::View *signIn = delegate->loginVC()->view();
    EXPECT_EQ(platform::ProgressOverlay::overlayFor(signIn), nullptr) << "not while the advert lies over the window";
    // The 2 s wait ends the advert, and only then does the overlay with the portal's message
    // appear on the sign-in screen.
    platform::Clock::advance(2);
    platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(signIn);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->labelText(), "登录已失效，请重新登录");
}

} // namespace
