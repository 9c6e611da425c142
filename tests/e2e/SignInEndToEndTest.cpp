// From a first start to the school's pages, through the real screens against the local portal:
// the consent pop-up and the guide, the sensitive-data notice, the school list searched by initial, the password sign-in, and the
// WeChat road with an unbound code through the account-binding screen.
#include "support/Wait.h"
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/firstrun/UserGuideAuthorizationTipView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebView.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;

namespace {

// Every wait in this file gives up after a minute; waitFor passes this limit to
// testsupport::waitUntil, so each step that depends on the portal or on the screens shares the
// same bound.
constexpr int kTimeoutMs = 60000;

bool waitFor(const std::function<bool()> &condition)
{
    return testsupport::waitUntil(condition, kTimeoutMs);
}

class SignInEndToEnd : public ::testing::Test
{
protected:
    // Each test starts from a fresh container, so the consent pop-up and the guide are handled
    // here and each test body begins on the bare sign-in screen.
    void SetUp() override
    {
        const quint16 port = portal.start();
        // A zero port means the simulator did not start; the fatal assertion ends SetUp and Google
        // Test then skips the test body.
        ASSERT_NE(port, 0);
        // The overrides are set before the delegate exists, so the launch already sees the
        // simulator's port.
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(port));
        // The scheme is registered before the launch; the WeChat test later reads the single
        // address opened under it from openedURLs.
        platform::Application::shared()->registerURLScheme("weixin");
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
        // Laying out the window and the sign-in view, then running pending events, gives the
        // consent view and its buttons real geometry before tap works out where to touch.
        window()->layoutIfNeeded();
        signIn()->view()->layoutIfNeeded();
        QCoreApplication::processEvents();
        acceptTheConsentAndSkipTheGuide();
    }
    void TearDown() override
    {
        // The delegate is detached from the shared Application before it is destroyed, so the
        // application never keeps a pointer to a freed delegate.
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }

    platform::Window *window() const { return delegate->window(); }
    LoginViewController2 *signIn() const { return delegate->loginVC(); }
    void tap(platform::View *view)
    {
        QCoreApplication::processEvents(); // pending layout passes place what was just shown
        // The view's bounds are converted to window coordinates (a nullptr target) and their
        // centre is tapped; for a 100 by 40 button placed at (10, 20) in the window, the tap lands
        // at (60, 40).
        window()->tapAt(view->convertRectToView(view->bounds(), nullptr).center());
    }
    // The controller shown over the sign-in screen (the top of the presented navigation).
    template<typename Controller>
    Controller *presentedScreen() const
    {
        // Gives null when nothing is presented, when the presented controller is not a navigation
        // controller, or when its top screen is another type; callers use this both to assert and
        // to poll.
        platform::ViewController *shown = delegate->loginViewController()->presentedViewController();
        auto *navigation = qobject_cast<platform::NavigationController *>(shown);
        return navigation ? qobject_cast<Controller *>(navigation->topViewController()) : nullptr;
    }

    // A fresh container: the consent pop-up lies over the first-launch guide, which lies over the
    // sign-in screen.
    void acceptTheConsentAndSkipTheGuide()
    {
        auto *consent = window()->findChild<UserGuideAuthorizationTipView *>();
        ASSERT_NE(consent, nullptr) << "a first start asks for the consent";
        tap(consent->agreeButton());
        // Agreeing stores the consent mark, so a later start would not ask again.
        EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("UserGuideAuthorizationTip"));
        platform::Button *skip = nullptr;
        // Every button in the window is scanned; hidden ones titled 跳过 are passed over, and if
        // several visible ones match, the last in findChildren order is kept.
        for (platform::Button *button : window()->findChildren<platform::Button *>()) {
            if (button->title() == QStringLiteral("跳过") && button->isVisible())
                skip = button;
        }
        ASSERT_NE(skip, nullptr) << "the guide shows its skip button";
        tap(skip);
        // The platform clock is moved forward instead of waiting in real time; the events
        // processed next let the faded guide be removed.
        platform::Clock::advance(0.3); // the guide fades out
        QCoreApplication::processEvents();
        EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("launched"));
        EXPECT_EQ(window()->findChild<UserGuideAuthorizationTipView *>(), nullptr);
    }

    void acceptTheNotice()
    {
        // The notice is expected as the topmost subview of the sign-in view, that is, the last one
        // in the list.
        auto *notice = qobject_cast<JurisdictionNoticeView *>(signIn()->view()->subviews().last());
        ASSERT_NE(notice, nullptr) << "a first start shows the sensitive-data notice";
        tap(notice->checkButton());
        // Accepting the notice reports consent to the sharing kit exactly once, with the value
        // true.
        EXPECT_EQ(platform::SharingKit::consentReports(), QList<bool>({true}));
        EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("JurisdictionNotice"));
        // Once accepted, the notice no longer sits on top of the sign-in view.
        EXPECT_FALSE(qobject_cast<JurisdictionNoticeView *>(signIn()->view()->subviews().last()));
    }

    // Opens the list, types the initial and picks the demo school among the results.
    void chooseTheDemoSchool()
    {
        tap(signIn()->chooseSchoolLabel());
        auto *list = presentedScreen<ChooseSchoolViewController>();
        ASSERT_NE(list, nullptr);
        platform::TableView *table = list->tableView();
        // More than five sections means the school list has arrived from the portal and been
        // grouped; before that, typing would have nothing to filter.
        ASSERT_TRUE(waitFor([&] { return table->numberOfSections() > 5; }));
        platform::Clock::advance(1); // the loading overlay fades
        QLineEdit *field = list->searchBar()->field();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_B);
        // Background work started by the keystroke is allowed to finish before the table is
        // checked.
        platform::GlobalQueue::waitForIdle();
        // Exactly one index title, B, means the filter left a single section, so section 0 holds
        // the schools searched for.
        ASSERT_TRUE(waitFor([&] { return table->sectionIndexTitles() == QStringList({"B"}); }));
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            // Each cell is made on demand only to read its label and is deleted by the test
            // straight away; the loop stops at the first row whose name matches.
            platform::TableViewCell *cell = list->cellForRow(table, {0, row});
            const bool demo = cell->textLabel()->text() == QStringLiteral("北京第一中学");
            delete cell;
            if (demo) {
                table->tapRow({0, row});
                break;
            }
        }
        // Picking a row dismisses the list; if no row matched, nothing was tapped and this
        // assertion fails.
        ASSERT_EQ(delegate->loginViewController()->presentedViewController(), nullptr);
        EXPECT_EQ(signIn()->chooseSchoolLabel()->text(), "北京第一中学");
        EXPECT_EQ(signIn()->siteCode(), PortalSimulator::demoSiteCode());
    }

    // The web home becomes root a quarter second after the flag and shows the school's page
    // with the portal's cookies in its own store.
    void expectTheSchoolPage()
    {
        ASSERT_TRUE(waitFor([] { return LoginModel::sharedInstance()->isLogin(); }));
        platform::Clock::advance(0.25);
        auto *home = qobject_cast<PHomeViewController *>(window()->rootViewController());
        ASSERT_NE(home, nullptr);
        platform::WebView *web = home->webView();
        // The page counts as shown only once its title is the school's and it has stopped loading.
        ASSERT_TRUE(waitFor([&] { return web->title() == QStringLiteral("成长记录") && !web->isLoading(); }));
        EXPECT_EQ(QUrlQuery(web->url()).queryItemValue("site"), PortalSimulator::demoSiteCode());
        QStringList names;
        bool done = false;
        // The cookie store answers through a callback, so the names are collected there and done
        // is set last; the wait that follows holds the test until the callback has run.
        web->cookieStore()->getAllCookies([&](const QList<QNetworkCookie> &cookies) {
            for (const QNetworkCookie &cookie : cookies)
                names.append(QString::fromUtf8(cookie.name()));
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        // Both portal cookies must be in the web view's own store, not only in the network
        // layer's.
        EXPECT_TRUE(names.contains("za")) << names.join(',').toStdString();
        EXPECT_TRUE(names.contains("tza")) << names.join(',').toStdString();
    }

    PortalSimulator portal;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(SignInEndToEnd, FirstStartToTheSchoolPageWithAPassword)
{
    // On a fresh start the sign-in screen is the root until the sign-in succeeds.
    EXPECT_EQ(window()->rootViewController(), delegate->loginViewController());
    acceptTheNotice();
    chooseTheDemoSchool();
    signIn()->accountField()->typeText(PortalSimulator::demoAccount());
    signIn()->passWordField()->typeText(PortalSimulator::demoPassword());
    tap(signIn()->userInstructionsBtn());
    tap(signIn()->loginBtn());
    expectTheSchoolPage();
    // The model keeps the account that was typed and the name of the school picked from the list.
    EXPECT_EQ(LoginModel::sharedInstance()->userName(), PortalSimulator::demoAccount());
    EXPECT_EQ(LoginModel::sharedInstance()->school(), "北京第一中学");
}

TEST_F(SignInEndToEnd, WechatWithoutABoundAccountThroughTheBindingScreen)
{
    acceptTheNotice();
    chooseTheDemoSchool();
    tap(signIn()->userInstructionsBtn());
    tap(signIn()->wechatLoginBtn());
    // The WeChat button opens exactly one address through Application; its state value must come
    // back unchanged in the messenger's answer.
    const QList<QUrl> opened = platform::Application::shared()->openedURLs();
    ASSERT_EQ(opened.size(), 1);
    const QString state = QUrlQuery(opened.first()).queryItemValue("state");
    ASSERT_FALSE(state.isEmpty());

    // The messenger answers by opening the program's address with the code and the state.
    QUrl answer;
    // The answer is built as <wechatAppId>://oauth?code=<unbound code>&state=<state>, so
    // handleOpenURL routes it back to the waiting sign-in.
    answer.setScheme(platform::Configuration::instance().string("wechatAppId"));
    answer.setHost("oauth");
    answer.setQuery(QStringLiteral("code=%1&state=%2").arg(PortalSimulator::unboundWechatCode(), state));
    ASSERT_TRUE(platform::Application::shared()->handleOpenURL(answer));
    platform::Clock::advance(0.5);
    // An unbound code leads to the binding screen, shown on top of a presented navigation
    // controller.
    ASSERT_TRUE(waitFor([&] { return presentedScreen<AuthLoginViewController>() != nullptr; }));
    platform::Clock::advance(1); // the binding screen slides in
    AuthLoginViewController *binding = presentedScreen<AuthLoginViewController>();
    binding->view()->layoutIfNeeded();
    // The binding screen carries over the school chosen on the sign-in screen.
    EXPECT_EQ(binding->school(), "北京第一中学");

    binding->accountField()->typeText(PortalSimulator::demoAccount());
    binding->passWordField()->typeText(PortalSimulator::demoPassword());
    tap(binding->userInstructionsBtn());
    tap(binding->loginBtn());
    expectTheSchoolPage();
    EXPECT_EQ(delegate->loginViewController()->presentedViewController(), nullptr) << "the binding screen is gone";
    // Exactly one login4H5 request went to the portal, and it carried the WeChat binding: the bind
    // type and a non-empty union id.
    const auto signIns = portal.requests("login4H5");
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns.first().queryValue("bind_type"), "WEIXIN") << "the sign-in carried the binding";
    EXPECT_FALSE(signIns.first().queryValue("union_id").isEmpty());
}
