// Screens of a first start: the consent pop-up over the guide, the three guide pages, the
// launch advert with its countdown (served by the local portal), and the advert with the
// program's own pictures, which nothing in the program shows.
#include "support/TestEnvironment.h"
#include "support/Wait.h"
#include "app/splash/KOVASplashAdManager.h"
#include "app/firstrun/UserGuideAuthorizationTipView.h"
#include "app/firstrun/UserGuideViewController.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/launchad/LaunchAd.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kAdvertTimeoutMs = 30000;

// The guide laid over the window as the application lays it, on the given page.
void guide(Window *window, bool consentAccepted, int page)
{
    window->setRootViewController(new ViewController(window));
    UserDefaults::standard()->setBool(consentAccepted, UserGuideAuthorizationTipView::storedKey());
    auto *controller = new UserGuideViewController;
    window->addSubview(controller->view());
    controller->scrollView()->setContentOffset(QPointF((page - 1) * window->bounds().width(), 0));
}

const bool g_consent = ScreenRegistry::add(QStringLiteral("consent-pop-up"), [](Window *window) {
    guide(window, false, 1);
});

const bool g_pages = [] {
    for (int page = 1; page <= 3; ++page) {
        ScreenRegistry::add(QStringLiteral("guide-page-%1").arg(page),
                            [page](Window *window) { guide(window, true, page); });
    }
    return true;
}();

const bool g_advert = ScreenRegistry::add(QStringLiteral("launch-advert"), [](Window *window) {
    auto *portal = new portalsim::PortalSimulator(window);
    const QVariantMap values = portalsim::PortalSimulator::configuration(portal->start());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Configuration::instance().setValue(it.key(), it.value());
    window->setRootViewController(new ViewController(window));
    KOVASplashAdManager::shareManager()->setupLaunchAd();
    EXPECT_TRUE(testsupport::waitUntil([] { return LaunchAd::shared()->phase() == LaunchAd::Phase::Showing; },
                                       kAdvertTimeoutMs))
        << "the advert never showed";
});

// The launch advert comes once per run: each of these screens starts as a new run.
void localAdvert(Window *window, bool forTheScreen)
{
    testsupport::restart();
    window->makeKeyAndVisible(); // a new run has no key window yet
    window->setRootViewController(new ViewController(window));
    KOVASplashAdManager *manager = KOVASplashAdManager::shareManager();
    if (forTheScreen)
        manager->localLaunchAd();
    else // a screen that does not tell its mode
        LaunchAd::imageAdWithConfiguration(KOVASplashAdManager::localConfiguration(std::nullopt), manager);
}

// The picture that the configured screen takes (the tall one at 375 x 812 points, scale 3), and
// the one of other screens.
const bool g_localAdvert = ScreenRegistry::add(QStringLiteral("local-launch-advert"), [](Window *window) {
    localAdvert(window, true);
});
const bool g_localShortAdvert = ScreenRegistry::add(QStringLiteral("local-launch-advert-1242X2208"), [](Window *window) {
    localAdvert(window, false);
});

} // namespace
