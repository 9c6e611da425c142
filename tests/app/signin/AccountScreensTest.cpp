// The activation and account-setting screens: their checks in order, what they send, and the
// whole road from the earlier sign-in screen through both of them back to a sign-in with the
// new account, against the local portal.
#include "QStringPrinter.h"

#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/signin/LoginViewController.h"
#include "app/signin/PActivateViewController.h"
#include "app/signin/PSetingAccountViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/LogLines.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;
using testsupport::waitUntil;

namespace {

// Starts a fresh portal simulator for each test and points the app's configuration at it. Every
// request a screen sends is recorded by `portal` and can be counted by its action name.
class AccountScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // start() returns the listening port; 0 means no server is listening and no request could
        // ever be answered.
        ASSERT_NE(portal.start(), 0);
        // The overrides must be in place before any screen is built, so that screens created later
        // address the simulator's port.
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(portal.port()));
        // Stored as true before any screen appears, so whatever reads this key finds it already
        // set.
        platform::UserDefaults::standard()->setBool(true, "JurisdictionNotice");
        // The same code the road test below gives LoginModel as its site code.
        RequestInterface::setOrganization("bj01");
    }

    // Shows the screen on top of a plain root screen in a navigation controller.
    template<typename Screen>
    Screen *show()
    {
        // Each call replaces the window, which destroys the previous one and its screens; this is
        // how every case in a loop starts from empty fields.
        window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 812));
        // The plain root keeps the tested screen second on the stack, so it has a back button and
        // a screen under it.
        auto *root = new platform::ViewController;
        navigation = new platform::NavigationController(root, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto *screen = new Screen;
        // Pushed without animation so the screen is on top at once and the layout pass gives final
        // frames.
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        return screen;
    }
    // Reads the text of the progress overlay on the given view, or on the window when none is
    // given. With no overlay it returns a null QString, which compares equal to "" in the case
    // tables.
    QString shownMessage(platform::View *on = nullptr) const
    {
        platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(on ? on : window.get());
        return overlay ? overlay->labelText() : QString();
    }
    // Pending events are processed first so that queued layout lands before the view's centre is
    // converted to window coordinates (a nullptr target means the window).
    void tap(platform::View *view)
    {
        QCoreApplication::processEvents();
        window->tapAt(view->convertRectToView(view->bounds(), nullptr).center());
    }
    // Waits for the portal's answer to the screen's request (its progress overlay goes away, or
    // the screen itself when the answer moves on to another one).
    bool answered(platform::ViewController *screen)
    {
        // QPointer turns null when the answer pops or deletes the screen; then there is nothing
        // left to wait for.
        const QPointer<platform::ViewController> shown(screen);
        return waitUntil([&] {
            if (!shown)
                return true;
            // No overlay, or one that is no longer showing, means the request has finished.
            platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(shown->view());
            return !overlay || !overlay->isShowing();
        });
    }

    // The simulator outlives every window of a test; `navigation` is created with the window as
    // its parent and is only meaningful while that window lives.
    PortalSimulator portal;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController *navigation = nullptr;
};

} // namespace

// Each case runs on a fresh screen. It checks the button state, that the property follows the
// field, and whether a verifyAccount_tea request goes out.
TEST_F(AccountScreensTest, ActivationChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        const char *userName;
        const char *cardNo;
        bool enabled;
        const char *message; // before any request; empty: the request goes out
    };
    // Spaces enable the button because the raw texts are non-empty. The card-number check comes
    // before the name check: both-spaces shows the card message, and the name message appears only
    // with a valid card. The card number is not trimmed for its format check, so the
    // surrounding-spaces case fails at 20 characters. A lower-case x is accepted at both 18 and 15
    // characters.
    const Case cases[] = {
        {"both empty", "", "", false, ""},
        {"both spaces", "  ", "  ", true, "请输入您的证件号码"},
        {"name of spaces", "  ", "11010119800101002X", true, "请输入姓名"},
        {"sixteen digits", "王晓明", "1101011980010100", true, "请输入正确证件号码"},
        {"surrounding spaces", "王晓明", " 11010119800101002X ", true, "请输入正确证件号码"},
        {"eighteen ending in x", "王晓明", "11010119800101002x", true, ""},
        {"fifteen ending in x", "王晓明", "11010180010100x", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *screen = show<PActivateViewController>();
        EXPECT_EQ(screen->title(), "账号启用设置");
        // Here the radius is a quarter of the button height; the account-setting screen uses half.
        EXPECT_NEAR(screen->activateBtn()->cornerRadius(), screen->activateBtn()->frame().height() / 4, 0.01);
        EXPECT_GT(screen->activateBtn()->cornerRadius(), 0);
        // The simulator keeps requests across cases, so the count is taken first and each case
        // compares against its own starting point.
        const qsizetype sent = portal.requests("verifyAccount_tea").size();
        screen->userNameTextField()->typeText(c.userName);
        screen->cartNoTextField()->typeText(c.cardNo);
        EXPECT_EQ(screen->activateBtn()->isEnabled(), c.enabled);
        // The property holds the raw typed text, spaces included.
        EXPECT_EQ(screen->cartNo(), c.cardNo) << "the property follows the field";
        screen->activateBtn()->tap();
        EXPECT_EQ(shownMessage(), c.message);
        // A disabled button or a local message means no request at all.
        if (!c.enabled || *c.message) {
            EXPECT_EQ(portal.requests("verifyAccount_tea").size(), sent);
        } else {
            // Waits for the answer before counting. The card number then goes out exactly as
            // typed, untrimmed.
            ASSERT_TRUE(answered(screen));
            ASSERT_EQ(portal.requests("verifyAccount_tea").size(), sent + 1);
            EXPECT_EQ(portal.requests("verifyAccount_tea").last().queryValue("card_no"), c.cardNo) << "sent as typed";
        }
        // Advances the test clock by 2 seconds before the teardown, so the next case starts after
        // anything this case scheduled within that span.
        platform::Clock::advance(2);
        // Destroying the window discards this case's screen.
        window.reset();
    }
}

// The checks measure and compare the trimmed texts; the account goes out trimmed, the password as
// typed.
TEST_F(AccountScreensTest, AccountSettingChecksTrimmedTextsAndSendsThePasswordAsTyped)
{
    // sentAccount and sentPassword are checked only when message is empty.
    struct Case
    {
        const char *name;
        const char *account, *password, *confirmation;
        const char *message; // empty: the request goes out
        const char *sentAccount, *sentPassword;
    };
    // "  abc  " trims to 3 characters and fails the 6-character minimum despite its raw length of
    // 7. " secret1" trims to "secret1" and matches. "  secret1  " and "secret1 " match after
    // trimming, yet the password is sent raw with its spaces. " parent2 " is sent as "parent2".
    const Case cases[] = {
        {"account of spaces", "   ", "secret1", "secret1", "请输入您的账号", "", ""},
        {"three letters in spaces", "parent2", "  abc  ", "abc", "请输入不小于6位的密码", "", ""},
        {"confirmation of spaces", "parent2", "secret1", "   ", "请输入您的确认密码", "", ""},
        {"different", "parent2", "secret1", "secret2", "两次输入的密码不一致", "", ""},
        {"confirmation with a leading space", " parent2 ", "secret1", " secret1", "", "parent2", "secret1"},
        {"password with a trailing space", "parent3", "secret1 ", "secret1", "", "parent3", "secret1 "},
        {"password in spaces", "parent4", "  secret1  ", "secret1 ", "", "parent4", "  secret1  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *screen = show<PSetingAccountViewController>();
        // Set directly, the way the activation screen hands the id on after a successful
        // verification.
        screen->setUserId(PortalSimulator::activationUserId());
        EXPECT_EQ(screen->title(), "验证成功");
        EXPECT_NEAR(screen->setingBtn()->cornerRadius(), screen->setingBtn()->frame().height() / 2, 0.01);
        EXPECT_GT(screen->setingBtn()->cornerRadius(), 0) << "the layout's height, before any layout pass";
        // After typing, the button is enabled even for fields holding only spaces, so every
        // trimmed check happens on the tap.
        EXPECT_FALSE(screen->setingBtn()->isEnabled());
        screen->accountTextField()->typeText(c.account);
        screen->passwordTextField()->typeText(c.password);
        screen->confirmPasswordTextField()->typeText(c.confirmation);
        EXPECT_TRUE(screen->setingBtn()->isEnabled());
        // Like the card-number property, the confirmation property keeps the untrimmed text.
        EXPECT_EQ(screen->confirmPassword(), c.confirmation);
        const qsizetype sent = portal.requests("settingAccount").size();
        screen->setingBtn()->tap();
        EXPECT_EQ(shownMessage(), c.message);
        if (*c.message) {
            EXPECT_EQ(portal.requests("settingAccount").size(), sent);
        } else {
            ASSERT_TRUE(answered(screen));
            ASSERT_EQ(portal.requests("settingAccount").size(), sent + 1);
            const auto request = portal.requests("settingAccount").last();
            EXPECT_EQ(request.queryValue("user_code"), c.sentAccount);
            EXPECT_EQ(request.queryValue("user_pwd"), c.sentPassword);
            // The user id is sent together with the account and password.
            EXPECT_EQ(request.queryValue("user_id"), PortalSimulator::activationUserId());
        }
        platform::Clock::advance(2);
        window.reset();
    }
}

// Types the simulator's card number with a name the simulator refuses for it.
TEST_F(AccountScreensTest, ARefusedVerificationShowsThePortalsTextAndStays)
{
    auto *screen = show<PActivateViewController>();
    screen->userNameTextField()->typeText("李四");
    screen->cartNoTextField()->typeText(PortalSimulator::activationCardNo());
    screen->activateBtn()->tap();
    // Right after the tap, before any answer, the loading overlay sits on the screen's own view.
    EXPECT_EQ(shownMessage(screen->view()), "登录中");
    ASSERT_TRUE(answered(screen));
    // Once the answer arrives, the portal's msg text is shown on the window. The screen stays with
    // its input kept and its button enabled again.
    EXPECT_EQ(shownMessage(), "姓名与证件号码不匹配");
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->userNameTextField()->text(), "李四");
    EXPECT_TRUE(screen->activateBtn()->isEnabled());
}

// Only a reply that names the account's user id activates; one that names none is refused as a
// failed request, with a log line, and the screen stays.
TEST_F(AccountScreensTest, AVerificationReplyWithoutAUserIdActivatesNothing)
{
    // Each case replaces the verifyAccount_tea handler with a raw JSON envelope whose "data" is
    // the case's text.
    struct Case
    {
        const char *name;
        QByteArray data;   // the envelope's "data", as JSON
        QString settingUserId; // empty: refused
    };
    // Only a number or a non-blank string is accepted; 4711 reaches the next screen as the text
    // "4711". Null, empty or blank text, an array, an object, a boolean, a missing key, and data
    // that is itself an array are all refused.
    const Case cases[] = {
        {"no key", R"({"name": "x"})", {}},
        {"null", R"({"user_id": null})", {}},
        {"empty text", R"({"user_id": ""})", {}},
        {"spaces", R"({"user_id": "  "})", {}},
        {"an array", R"({"user_id": []})", {}},
        {"an object", R"({"user_id": {"id": "u1"}})", {}},
        {"a truth value", R"({"user_id": true})", {}},
        {"data an array", R"([{"user_id": "u1"}])", {}},
        {"a number", R"({"user_id": 4711})", "4711"},
        {"a text", R"({"user_id": "u-7"})", "u-7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler captures the case by reference; the next iteration's setHandler replaces it.
        portal.setHandler("verifyAccount_tea", [&c](const portalsim::ReceivedRequest &) {
            return portalsim::PortalReply::raw(R"({"code": 200, "msg": "", "data": )" + c.data + "}", "application/json");
        });
        // LogLines collects log output from its construction on, so each count covers one case
        // only.
        testsupport::LogLines log;
        auto *screen = show<PActivateViewController>();
        screen->userNameTextField()->typeText(PortalSimulator::activationName());
        screen->cartNoTextField()->typeText(PortalSimulator::activationCardNo());
        screen->activateBtn()->tap();
        ASSERT_TRUE(answered(screen));
        if (c.settingUserId.isEmpty()) {
            EXPECT_EQ(shownMessage(), "请求错误");
            EXPECT_EQ(navigation->topViewController(), screen);
            // Exactly one log line is written per refused reply.
            EXPECT_EQ(log.count("PActivateViewController: a verification reply without a \"user_id\" was refused"), 1);
            EXPECT_TRUE(screen->activateBtn()->isEnabled());
        } else {
            EXPECT_EQ(shownMessage(), "激活成功");
            // On success the account-setting screen is pushed on top and receives the id as text.
            auto *setting = qobject_cast<PSetingAccountViewController *>(navigation->topViewController());
            ASSERT_NE(setting, nullptr);
            EXPECT_EQ(setting->userId(), c.settingUserId);
        }
        platform::Clock::advance(2);
        window.reset();
    }
}

// Runs the whole road against the simulator: sign-in screen, activation, account setting, back to
// sign-in, then a login with the account just set.
TEST_F(AccountScreensTest, ActivationRoadFromTheSignInScreenToASignInWithTheNewAccount)
{
    LoginModel *login = LoginModel::sharedInstance();
    // LoginModel gets its place, school and site code before the sign-in screen is built.
    login->setProvinces("北京");
    login->setCity("北京");
    login->setSchool("北京第一中学");
    login->setSiteCode("bj01");
    window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 812));
    auto *signIn = new LoginViewController(window.get());
    // Set before the navigation controller takes the screen.
    signIn->setIsPatriarch(true);
    navigation = new platform::NavigationController(signIn, window.get());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The sign-in screen fills dataArr after it appears; the test waits for that before touching
    // any control.
    ASSERT_TRUE(waitUntil([&] { return !signIn->dataArr().isEmpty(); }));

    // sendTouchUpInside fires the button's action without hit-testing; the activation screen is on
    // top immediately afterwards.
    signIn->activateBtn()->sendTouchUpInside();
    auto *activation = qobject_cast<PActivateViewController *>(navigation->topViewController());
    ASSERT_NE(activation, nullptr);
    platform::Clock::advance(1);
    activation->userNameTextField()->typeText(PortalSimulator::activationName());
    activation->cartNoTextField()->typeText(PortalSimulator::activationCardNo());
    tap(activation->activateBtn());
    // Three controllers: sign-in, activation and account setting.
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 3; }));
    EXPECT_EQ(shownMessage(), "激活成功");
    auto *setting = qobject_cast<PSetingAccountViewController *>(navigation->topViewController());
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->userId(), PortalSimulator::activationUserId());
    EXPECT_EQ(navigation->viewControllers().at(1), activation) << "the activation screen stays under it";

    platform::Clock::advance(2);
    setting->accountTextField()->typeText("parent-new");
    setting->passwordTextField()->typeText("secret99");
    setting->confirmPasswordTextField()->typeText("secret99");
    tap(setting->setingBtn());
    // A successful setting pops back to the sign-in screen alone.
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(shownMessage(), "设置成功");
    EXPECT_EQ(navigation->topViewController(), signIn);

    // The new account signs in on the sign-in screen.
    platform::Clock::advance(2);
    signIn->usernameTextField()->typeText("parent-new");
    signIn->passwordTextField()->typeText("secret99");
    // Consent is ticked by setting the state directly, not by a tap.
    signIn->userInstructionsBtn()->setSelected(true);
    tap(signIn->loginBtn());
    // Completion is seen through LoginModel's isLogin flag; userName then holds the new account.
    ASSERT_TRUE(waitUntil([&] { return login->isLogin(); }));
    EXPECT_EQ(login->userName(), "parent-new");
}
