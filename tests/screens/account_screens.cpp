// Screens that nothing in the running program opens: the earlier sign-in screen (also with its
// region picker up), the account activation and account-setting screens, the first-run
// agreement alert and the privacy notice variant.
#include "support/Wait.h"
#include "app/session/LoginModel.h"
#include "app/firstrun/JurisdictionNoticeAlertView.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/firstrun/NVLRQPrivacyView.h"
#include "app/signin/LoginViewController.h"
#include "app/signin/PActivateViewController.h"
#include "app/signin/PSetingAccountViewController.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "screens/ScreenPortal.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kTreeTimeoutMs = 30000;

// The earlier sign-in screen with a stored school, its region tree loaded from the local portal.
LoginViewController *olderSignIn(Window *window)
{
    localPortal(window);
    UserDefaults::standard()->setBool(true, JurisdictionNoticeView::storedKey());
    LoginModel *login = LoginModel::sharedInstance();
    login->setProvinces(QStringLiteral("北京"));
    login->setCity(QStringLiteral("北京"));
    login->setSchool(QStringLiteral("北京第一中学"));
    login->setSiteCode(QStringLiteral("bj01"));
    auto *screen = new LoginViewController(window);
    screen->setIsPatriarch(true);
    auto *navigation = new NavigationController(screen, window);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    EXPECT_TRUE(testsupport::waitUntil([screen] { return !screen->dataArr().isEmpty(); }, kTreeTimeoutMs))
        << "the region tree never arrived from the local portal";
    return screen;
}

// An account screen pushed over a plain root in the theme navigation controller.
template<typename Screen>
Screen *accountScreen(Window *window)
{
    auto *navigation = new ThemeNavigationController(new ViewController(window), window);
    window->setRootViewController(navigation);
    auto *screen = new Screen;
    navigation->pushViewController(screen, false);
    return screen;
}

const bool g_olderSignIn = ScreenRegistry::add(QStringLiteral("older-sign-in"), [](Window *window) {
    olderSignIn(window);
});

const bool g_regionPicker = ScreenRegistry::add(QStringLiteral("older-sign-in-region-picker"), [](Window *window) {
    LoginViewController *screen = olderSignIn(window);
    screen->textFieldShouldBeginEditing(screen->provincesTextField());
});

const bool g_activation = ScreenRegistry::add(QStringLiteral("account-activation"), [](Window *window) {
    auto *screen = accountScreen<PActivateViewController>(window);
    screen->userNameTextField()->typeText(QStringLiteral("王晓明"));
});

const bool g_setting = ScreenRegistry::add(QStringLiteral("account-setting"), [](Window *window) {
    accountScreen<PSetingAccountViewController>(window);
});

const bool g_agreementAlert = ScreenRegistry::add(QStringLiteral("first-run-agreement-alert"), [](Window *window) {
    JurisdictionNoticeAlertView::showInViewController(olderSignIn(window));
});

const bool g_privacyNotice = ScreenRegistry::add(QStringLiteral("privacy-notice-variant"), [](Window *window) {
    olderSignIn(window);
    NVLRQPrivacyView::showPrivacy(nullptr, nullptr);
});

} // namespace
