// Screens of a first start: the consent pop-up over the guide, the three guide pages, and the
// launch advert with its countdown (served by the local portal).
#include "support/Wait.h"
#include "app/core/KOVASplashAdManager.h"
#include "app/firstrun/UserGuideAuthorizationTipView.h"
#include "app/firstrun/UserGuideViewController.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/LaunchAd.h"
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

} // namespace
