// The WeChat account-binding screen: its scaled layout, its checks in order, and a binding
// sign-in that dismisses the screen when the login flag turns YES.
#include "SigninPortal.h"

#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/account/LoginViewModel.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Observable.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <memory>

using testsupport::CannedReply;
using testsupport::waitUntil;

namespace {

// Binding parameters handed to the screen; union_id and sign come back as query values of the
// login4H5 request.
const QVariantMap kParams{{"union_id", "U1"}, {"open_id", "O1"}, {"nick", "小明"}, {"timestamp", "1700000000"}, {"sign", "S"}};

// Builds on SigninPortal, which supplies `replies`, `requestsFor`, `server` and `tapBackButton`.
// It presents the binding screen modally inside a ThemeNavigationController.
class AuthLoginTest : public SigninPortal
{
protected:
    void TearDown() override
    {
        // The reachability override is shared by the whole process, so it is cleared before the
        // base teardown to keep it out of later tests.
        platform::Reachability::shared()->setStatusOverride(std::nullopt);
        SigninPortal::TearDown();
    }
    void open(double width = 375)
    {
        // The screen size comes from configuration; setting it before the window is built makes
        // the layout use this width.
        platform::Configuration::instance().setValue("screen", QVariantMap{{"width", width}, {"height", 812}, {"scale", 3}});
        window = std::make_unique<platform::Window>();
        root = new platform::ViewController(window.get());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen = new AuthLoginViewController;
        screen->setParams(kParams);
        screen->setSchool("北京第一中学");
        // Presented without animation, so root->presentedViewController() tells at once whether
        // the binding screen is still up.
        root->present(new ThemeNavigationController(screen), false);
        window->layoutIfNeeded();
        screen->view()->layoutIfNeeded();
    }
    // Layout checks use the screen view's coordinates, while taps use window coordinates.
    QRectF inView(platform::View *view) const { return view->convertRectToView(view->bounds(), screen->view()); }
    void tap(platform::View *view) { window->tapAt(view->convertRectToView(view->bounds(), nullptr).center()); }
    QString shownMessage(platform::View *on) const
    {
        platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(on);
        return overlay ? overlay->labelText() : QString();
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *root = nullptr;
    // QPointer, because the screen can be deleted once it is dismissed.
    QPointer<AuthLoginViewController> screen;
};

} // namespace

TEST_F(AuthLoginTest, LayoutAtThreeWidths)
{
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        open(width);
        // Scale relative to 375. At 320, s ≈ 0.8533, so the button is about 191.15 x 34.13 and the
        // side margins are 32.
        const double s = width / 375;
        EXPECT_EQ(screen->title(), "账号绑定");
        EXPECT_EQ(screen->view()->backgroundColor(), QColor(Qt::white));
        const QRectF button = inView(screen->loginBtn());
        EXPECT_NEAR(button.width(), 224 * s, 0.01);
        EXPECT_NEAR(button.height(), 40 * s, 0.01);
        EXPECT_NEAR(button.center().x(), width / 2, 0.01);
        EXPECT_NEAR(button.top() - inView(screen->userInstructionsLabel()).bottom(), 43 * s, 0.01);
        EXPECT_NEAR(inView(screen->userInstructionsBtn()).width(), 30 * s, 0.01);
        EXPECT_NEAR(inView(screen->userInstructionsBtn()).left(), 37.5 * s, 0.01);
        EXPECT_NEAR(inView(screen->accountField()).right(), width - 37.5 * s, 0.01);
        EXPECT_NEAR(inView(screen->accountField()).height(), 28 * s, 0.01);
        EXPECT_NEAR(inView(screen->captionLabel()).center().x(), width / 2, 0.01);
        EXPECT_EQ(screen->captionLabel()->text(), "登录Tavix-家长端并与微信绑定");
        window.reset();
    }
}

TEST_F(AuthLoginTest, AgreementLineLinksBothAgreementsInBlue)
{
    open();
    platform::LinkLabel *label = screen->userInstructionsLabel();
    EXPECT_EQ(label->text(), "登录即代表您已阅读同意《用户协议》和《隐私政策》");
    ASSERT_EQ(label->links().size(), 2);
    EXPECT_EQ(label->text().mid(label->links()[0].start, label->links()[0].length), "《用户协议》");
    EXPECT_EQ(label->links()[0].address, "protocol");
    EXPECT_EQ(label->text().mid(label->links()[1].start, label->links()[1].length), "《隐私政策》");
    EXPECT_EQ(label->links()[1].address, "privacy");
    EXPECT_EQ(label->linkAttributes().color, QColor("#278BEA"));
    EXPECT_FALSE(label->linkAttributes().underline.value_or(false));
    EXPECT_EQ(label->activeLinkAttributes().color, QColor("#000000"));
    EXPECT_EQ(label->highlightedTextColor(), QColor("#278BEA"));
}

TEST_F(AuthLoginTest, ChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        bool online;
        const char *account;
        const char *password;
        bool consent;
        const char *message;
    };
    // The network check comes first: offline wins even with empty fields and no consent. Then come
    // the account, the password and the consent. No failing case sends a login4H5 request.
    const Case cases[] = {
        {"offline, all empty", false, "", "", false, "没有网络连接..."},
        {"no account", true, "", "p", true, "请输入您的账号"},
        {"no password", true, "a", "", true, "请输入您的密码"},
        {"consent not ticked", true, "a", "p", false, "请勾选已阅读同意《用户协议》和《隐私政策》"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Set after open() and before the tap, since the screen checks reachability when the
        // button is tapped.
        platform::Reachability::shared()->setStatusOverride(
            c.online ? platform::Reachability::ReachableViaWiFi : platform::Reachability::NotReachable);
        screen->accountField()->typeText(c.account);
        screen->passWordField()->typeText(c.password);
        screen->userInstructionsBtn()->setSelected(c.consent);
        tap(screen->loginBtn());
        EXPECT_EQ(shownMessage(window.get()), c.message);
        EXPECT_TRUE(requestsFor("login4H5").isEmpty());
        platform::Clock::advance(2);
        window.reset();
    }
}

TEST_F(AuthLoginTest, BindingSignInDismissesAtTheFlagThenStores)
{
    // Canned success reply naming user u1 and a login token.
    replies["login4H5"] = CannedReply::json(R"({"code":200,"data":{"login_token":"tok","user":{"user_id":"u1"}}})");
    LoginModel *login = LoginModel::sharedInstance();
    // An old city and province are stored first, so the binding sign-in can be seen clearing them.
    login->setCity("旧城市");
    login->setProvinces("旧省份");
    RequestInterface::setOrganization("bj01");
    open();
    bool dismissedBeforeStoring = false;
    QObject observer;
    // When isLogin turns true, this records whether the screen was already dismissed and userName
    // was still empty. So the dismissal happens at the flag, and the storing only afterwards.
    platform::observe(login, "isLogin", &observer, [&](const QVariant &value) {
        if (value.toBool())
            dismissedBeforeStoring = root->presentedViewController() == nullptr && login->userName().isEmpty();
    });
    screen->accountField()->typeText("parent01");
    screen->passWordField()->typeText("pw-1");
    // Consent is ticked by a real tap this time.
    tap(screen->userInstructionsBtn());
    tap(screen->loginBtn());
    ASSERT_TRUE(waitUntil([&] { return login->isLogin(); }));
    EXPECT_TRUE(dismissedBeforeStoring);
    EXPECT_EQ(login->userName(), "parent01");
    EXPECT_EQ(login->password(), "pw-1");
    EXPECT_EQ(login->school(), "北京第一中学");
    EXPECT_TRUE(login->city().isNull()) << "the binding screen has no city: the stored one goes";
    EXPECT_TRUE(login->provinces().isNull());
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "bj01") << "the sign-in screen's school stays";
    const auto sent = requestsFor("login4H5").first();
    // The request carries fixed bind_type and login_type values, the kParams entries, and the
    // typed account.
    EXPECT_EQ(sent.queryValue("bind_type"), "WEIXIN");
    EXPECT_EQ(sent.queryValue("login_type"), "1");
    EXPECT_EQ(sent.queryValue("union_id"), "U1");
    EXPECT_EQ(sent.queryValue("sign"), "S");
    EXPECT_EQ(sent.queryValue("user_code"), "parent01");
}

TEST_F(AuthLoginTest, AWrongPasswordKeepsTheScreenAndShowsTheTextLater)
{
    // A reply whose code is not 200 carries the portal's msg text.
    replies["login4H5"] = CannedReply::json(R"({"code":1001,"msg":"密码错误"})");
    open();
    screen->accountField()->typeText("parent01");
    screen->passWordField()->typeText("bad");
    tap(screen->userInstructionsBtn());
    tap(screen->loginBtn());
    // Waits until the login command has finished; the failure text appears only some time after
    // that.
    ASSERT_TRUE(waitUntil([&] { return !screen->loginViewModel()->loginCommand()->isExecuting(); }));
    // At 0.49 s the loading text is still up, and at 0.5 s it is replaced by the portal's msg: the
    // failure text is held back half a second after the command ends.
    platform::Clock::advance(0.49);
    EXPECT_EQ(shownMessage(screen->view()), "登录中");
    platform::Clock::advance(0.01);
    EXPECT_EQ(shownMessage(screen->view()), "密码错误");
    EXPECT_EQ(screen->accountField()->text(), "parent01");
    EXPECT_TRUE(screen->userInstructionsBtn()->isSelected());
    // The screen stays presented, with the typed account and the consent kept.
    EXPECT_NE(root->presentedViewController(), nullptr);
}

TEST_F(AuthLoginTest, BackReturnsWithoutARequest)
{
    open();
    // The test fails here unless the back button was found and tapped.
    ASSERT_TRUE(tapBackButton(window.get(), screen));
    platform::Clock::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Going back sends no request of any kind to the server.
    EXPECT_TRUE(server.requests().isEmpty());
}
