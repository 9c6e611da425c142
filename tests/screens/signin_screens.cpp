// Screens of sign-in and first run: the sign-in screen, the sensitive-data notice over it, the
// forgot-password notice, the school list filled from the local portal, and the WeChat
// account-binding screen.
#include "support/Wait.h"
#include "app/session/LoginModel.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "screens/ScreenPortal.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kListTimeoutMs = 30000;

// The sign-in screen as the root of the sign-in navigation controller, its bar hidden.
LoginViewController2 *signInScreen(Window *window, bool noticeAccepted)
{
    UserDefaults::standard()->setBool(noticeAccepted, JurisdictionNoticeView::storedKey());
    auto *screen = new LoginViewController2(window);
    screen->setIsPatriarch(true);
    auto *navigation = new NavigationController(screen, window);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    return screen;
}

const bool g_signIn = ScreenRegistry::add(QStringLiteral("sign-in"), [](Window *window) {
    LoginModel::sharedInstance()->setSchool(QStringLiteral("北京第一中学"));
    signInScreen(window, true);
});

// The sign-in screen once a school with a long name was chosen: its title takes two lines.
const bool g_signInLongName = ScreenRegistry::add(QStringLiteral("sign-in-long-school-name"), [](Window *window) {
    const QString name = QStringLiteral("北京师范大学附属实验中学分校");
    LoginModel::sharedInstance()->setSchool(name);
    LoginViewController2 *screen = signInScreen(window, true);
    screen->loadViewIfNeeded();
    screen->titleLabel()->setText(name); // as the school's logo reply sets it
});

const bool g_sensitiveDataNotice = ScreenRegistry::add(QStringLiteral("sensitive-data-notice"), [](Window *window) {
    signInScreen(window, false);
});

const bool g_forgotPassword = ScreenRegistry::add(QStringLiteral("forgot-password-notice"), [](Window *window) {
    signInScreen(window, true)->forgetPwd();
});

const bool g_schoolList = ScreenRegistry::add(QStringLiteral("school-list"), [](Window *window) {
    localPortal(window);
    auto *root = new ViewController(window);
    window->setRootViewController(root);
    auto *list = new ChooseSchoolViewController(window);
    root->present(new ThemeNavigationController(list, window), false);
    EXPECT_TRUE(testsupport::waitUntil([list] { return list->tableView()->numberOfSections() > 0; }, kListTimeoutMs))
        << "the school list never arrived from the local portal";
});

const bool g_binding = ScreenRegistry::add(QStringLiteral("account-binding"), [](Window *window) {
    auto *root = new ViewController(window);
    window->setRootViewController(root);
    auto *binding = new AuthLoginViewController(window);
    binding->setSchool(QStringLiteral("北京第一中学"));
    binding->setParams(QVariantMap{{QStringLiteral("union_id"), QStringLiteral("u")}});
    root->present(new ThemeNavigationController(binding, window), false);
});

} // namespace
