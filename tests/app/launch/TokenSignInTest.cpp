/*
 * Exercises a launch that restores a stored login against the simulated portal: the silent token
 * sign-in, the cookies it keeps, the push client's binding and its hourly retries, and the
 * unbinding on sign-out. SetUp writes the stored site code, token and login flag before any
 * launch, so every launch starts a token sign-in. Each launch makes a new delegate, and tests that
 * loop over cases drop it at the end of each pass. waitFor polls both the portal's request count
 * and the request manager's in-flight list, so a reply is handled before the test checks the
 * state. A log sink collects every line for the checks on messages and on secrets.
 */
#include "app/session/LoginCookieCopy.h"
#include "app/launch/AppDelegate.h"
#include "app/portal/BaseRequestManager.h"
#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/signin/LoginViewController2.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"
#include "tools/portal-sim/PushGateway.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using portalsim::PortalReply;
using portalsim::ReceivedRequest;
using portalsim::PortalSimulator;

namespace {

// The program launched with a stored login against the local portal.
class TokenSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(portal.port()));
        // Every log line is collected so tests can find messages and check that no token or cookie
        // value is logged.
        m_sink = platform::Log::addSink([this](const QString &line) { log << line; });
        login()->setSiteCode(PortalSimulator::demoSiteCode());
        login()->setLogin_token(PortalSimulator::demoToken());
        login()->setIsLogin(true);
    }

    void TearDown() override
    {
        // The sink is removed first, because its callback captures this and must not outlive the
        // fixture.
        platform::Log::removeSink(m_sink);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }

    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch({}));
    }

    // Waits until the portal has answered `count` requests of the operation and the answers
    // have been handled.
    void waitFor(const QString &start, int count)
    {
        // Both conditions must hold: at least count requests have arrived, and no request is still
        // in flight, so the last reply has been handled. With count 0 this waits only for the
        // in-flight list to empty.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return portal.requests(start).size() >= count && BaseRequestManager::sharedInstance()->connectItems().isEmpty();
        })) << start.toStdString();
    }

    LoginModel *login() const { return LoginModel::sharedInstance(); }
    platform::ViewController *root() const { return delegate->window()->rootViewController(); }
    // qobject_cast gives null when the root is some other controller, so this is false until the
    // home page replaces the launch root.
    bool homeIsRoot() const { return qobject_cast<PHomeViewController *>(root()) != nullptr; }
    bool signInIsRoot() const { return root() == delegate->loginViewController(); }
    // Reads the "Name" of each stored cookie property map, keeping their order.
    static QStringList cookieNames(const QVariantList &properties)
    {
        QStringList names;
        for (const QVariant &entry : properties)
            names << entry.toMap().value("Name").toString();
        return names;
    }

    PortalSimulator portal;
    std::unique_ptr<AppDelegate> delegate;
    QStringList log;

private:
    // -1 until SetUp installs the sink.
    int m_sink = -1;
};

// With a client id stored, one launch makes two requests: the token sign-in (login_type 3) and
// then the binding. Both go to the site path /gp/bj01/do. The portal's cookies za and tza land in
// the store and in the saved copy, in that order. The home page becomes root only 0.25 s after the
// sign-in, and the log shows neither the token nor any cookie value.
TEST_F(TokenSignInTest, StoredTokenSignsInSilently)
{
    login()->setC_id("client-1");
    launch();
    EXPECT_FALSE(homeIsRoot());
    waitFor("login4H5", 1);
    waitFor("bindGeTui", 1);

    const ReceivedRequest request = portal.requests("login4H5").first();
    EXPECT_EQ(request.path(), "/gp/bj01/do");
    EXPECT_EQ(request.queryValue("login_token"), PortalSimulator::demoToken());
    EXPECT_EQ(request.queryValue("login_type"), "3");

    QStringList storeNames;
    for (const QNetworkCookie &cookie : platform::CookieStore::shared()->cookies())
        storeNames << QString::fromUtf8(cookie.name());
    EXPECT_EQ(storeNames, QStringList({"za", "tza"}));
    EXPECT_EQ(cookieNames(LoginCookieCopy::saved()),
              QStringList({"za", "tza"}));

    EXPECT_TRUE(login()->isLogin());
    EXPECT_EQ(login()->siteCode(), "bj01");
    EXPECT_EQ(login()->user_type(), 3);
    ASSERT_TRUE(login()->userModel());
    EXPECT_EQ(login()->userModel()->user_id, "u10001");
    ASSERT_TRUE(login()->siteInfo());
    EXPECT_EQ(login()->siteInfo()->site_code, "bj01");
    ASSERT_TRUE(login()->ssoinfo());

    const ReceivedRequest bind = portal.requests("bindGeTui").first();
    EXPECT_EQ(bind.path(), "/gp/bj01/do");
    EXPECT_EQ(bind.queryValue("c_id"), "client-1");
    EXPECT_EQ(bind.queryValue("user_id"), "u10001");
    EXPECT_EQ(bind.queryValue("dev_type"), "1");

    platform::Clock::advance(0.25);
    EXPECT_TRUE(homeIsRoot());

    const QString text = log.join('\n');
    EXPECT_FALSE(text.contains(PortalSimulator::demoToken()));
    for (const QNetworkCookie &cookie : platform::CookieStore::shared()->cookies())
        EXPECT_FALSE(text.contains(QString::fromUtf8(cookie.value())));
}

// Three sign-ins in turn: the launch's and two from backGroundloginIn. Each completion runs once,
// and a later sign-in does not run an earlier completion again. No client id is stored, so nothing
// is bound.
TEST_F(TokenSignInTest, EachSignInRunsOnlyItsOwnCompletionOnce)
{
    launch();
    waitFor("login4H5", 1);
    platform::Clock::advance(0.25);
    ASSERT_TRUE(homeIsRoot());

    int first = 0, second = 0;
    delegate->backGroundloginIn([&] { ++first; });
    waitFor("login4H5", 2);
    delegate->backGroundloginIn([&] { ++second; });
    waitFor("login4H5", 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    platform::Clock::advance(1);
    EXPECT_TRUE(homeIsRoot());
    EXPECT_TRUE(portal.requests("bindGeTui").isEmpty()) << "no client id, no binding";
}

// Four failing replies. Each case makes two requests (launch plus backGroundloginIn), which is why
// it waits for before + 2. Each signs out, puts the sign-in screen at the root and keeps the
// stored token. It never runs the completion and hands the sign-in screen the portal's message,
// the request-error text for HTTP 500, or an empty message for the other two.
TEST_F(TokenSignInTest, RejectedTokenSignsOutAndHandsTheMessageOver)
{
    struct Case { const char *name; PortalSimulator::Handler reply; QString message; };
    const Case cases[] = {
        {"portal refuses", [](const ReceivedRequest &) { return PortalReply::failure(1002, "登录已失效，请重新登录"); },
         "登录已失效，请重新登录"},
        {"8888 is no success here", [](const ReceivedRequest &) { return PortalReply::envelope(8888, QVariantMap{}); },
         QString()},
        {"HTTP 500", [](const ReceivedRequest &) { return PortalReply::raw("", "text/html", 500); }, "请求错误"},
        {"no envelope object, no record", [](const ReceivedRequest &) { return PortalReply::raw("[1,2]", "application/json"); },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case signed out, so the flag is set again to make this launch start a token
        // sign-in.
        login()->setIsLogin(true);
        portal.setHandler("login4H5", c.reply);
        const int before = portal.requests("login4H5").size();
        launch();
        int completions = 0;
        delegate->backGroundloginIn([&] { ++completions; });
        waitFor("login4H5", before + 2);
        EXPECT_FALSE(login()->isLogin());
        EXPECT_TRUE(signInIsRoot());
        EXPECT_EQ(delegate->loginVC()->message(), c.message);
        EXPECT_EQ(login()->login_token(), PortalSimulator::demoToken());
        EXPECT_EQ(completions, 0);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// Every binding is refused. Each failure schedules one retry 3600 s later: at 3599 s no new
// request has come, at 3600 s one has. After the launch's binding and ten retries (eleven
// requests) the failure count is 10, and five more hours bring no twelfth request.
TEST_F(TokenSignInTest, ElevenBindingFailuresGiveTenRetriesAnHourApart)
{
    login()->setC_id("client-1");
    portal.setHandler("bindGeTui", [](const ReceivedRequest &) { return PortalReply::failure(500, "忙"); });
    launch();
    waitFor("bindGeTui", 1);
    for (int retry = 1; retry <= 10; ++retry) {
        platform::Clock::advance(3599);
        EXPECT_EQ(portal.requests("bindGeTui").size(), retry) << "not before the hour";
        platform::Clock::advance(1);
        waitFor("bindGeTui", retry + 1);
    }
    EXPECT_EQ(delegate->regidFailedCount(), 10);
    platform::Clock::advance(5 * 3600);
    QCoreApplication::processEvents();
    EXPECT_EQ(portal.requests("bindGeTui").size(), 11);
}

// Signing out before the retry is due means the retry at 3600 s sends no request.
TEST_F(TokenSignInTest, RetryAfterSignOutSendsNothing)
{
    login()->setC_id("client-1");
    portal.setHandler("bindGeTui", [](const ReceivedRequest &) { return PortalReply::failure(500, "忙"); });
    launch();
    waitFor("bindGeTui", 1);
    login()->logout();
    platform::Clock::advance(3600);
    QCoreApplication::processEvents();
    EXPECT_EQ(portal.requests("bindGeTui").size(), 1);
}

// The sign-in and the push client's registration finish in either order: an id that comes after
// the sign-in, or differs from the one it bound, is bound when it comes; the same id again, or any
// id while signed out, is only stored.
TEST_F(TokenSignInTest, ClientIdReportedAfterTheSignInIsBoundWhenItComes)
{
    // The steps run in order against one launch, and the expected list grows with each binding.
    // Repeating client-new sends nothing new; a different id is bound; an id reported after logout
    // is stored but not bound.
    launch();
    waitFor("login4H5", 1);
    EXPECT_TRUE(portal.requests("bindGeTui").isEmpty()) << "no id known at the sign-in";
    const struct
    {
        const char *reported;
        bool signedIn;
        QStringList bound; // every id bound so far
    } steps[] = {
        {"client-new", true, {"client-new"}},
        {"client-new", true, {"client-new"}},
        {"client-other", true, {"client-new", "client-other"}},
        {"client-later", false, {"client-new", "client-other"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.reported);
        if (!step.signedIn)
            login()->logout();
        delegate->didRegisterClient(QString::fromLatin1(step.reported));
        EXPECT_EQ(login()->c_id(), QString::fromLatin1(step.reported));
        // waitFor accepts at least the expected count, so an extra binding shows up in the list
        // comparison below instead.
        waitFor("bindGeTui", int(step.bound.size()));
        QStringList bound;
        for (const ReceivedRequest &request : portal.requests("bindGeTui"))
            bound << request.queryValue("c_id");
        EXPECT_EQ(bound, step.bound);
    }
}

// A launch that restores a login has the flag set while its token sign-in is still under way,
// before any user record: an id that comes then is only stored, and the sign-in binds it for its
// user once it answers.
TEST_F(TokenSignInTest, ClientIdReportedWhileTheLaunchSignInIsUnansweredIsBoundByTheSignIn)
{
    // The handler runs when the sign-in request arrives, before it is answered. At that point the
    // login flag is set but there is no user record yet. It reports the id there, then answers
    // with the simulator's built-in reply for user u10001.
    portal.setHandler("login4H5", [this](const ReceivedRequest &request) {
        // The sign-in's reply is held back until the id has come.
        EXPECT_TRUE(login()->isLogin());
        EXPECT_FALSE(login()->userModel());
        delegate->didRegisterClient("client-early");
        return portal.builtInReply(request);
    });
    launch();
    waitFor("login4H5", 1);
    waitFor("bindGeTui", 1);
    QStringList bound;
    for (const ReceivedRequest &request : portal.requests("bindGeTui"))
        bound << request.queryValue("c_id") + "/" + request.queryValue("user_id");
    // Exactly one binding, pairing the early id with the user from the sign-in's reply.
    EXPECT_EQ(bound, QStringList{"client-early/u10001"});
}

// The id bound to the empty user would be bound to nobody known: without a user id the binding
// sends nothing.
TEST_F(TokenSignInTest, BindingWithoutAUserIdSendsNothing)
{
    // Two users without an id: none at all, and a record left at its defaults. Each call logs the
    // message once. waitFor with 0 only waits for no request in flight before checking that none
    // was sent.
    launch();
    waitFor("login4H5", 1);
    login()->setC_id("client-2");
    for (const std::shared_ptr<UserModel> &user : {std::shared_ptr<UserModel>(), std::make_shared<UserModel>()}) {
        login()->setUserModel(user);
        delegate->bindGeTui();
    }
    EXPECT_EQ(log.filter("the client id is bound to nobody").size(), 2);
    waitFor("bindGeTui", 0);
    EXPECT_TRUE(portal.requests("bindGeTui").isEmpty());
}

// A token sign-in answered with success but without a user record that has an id says nobody
// signed in: it fails as a refused one does, and nothing of it is stored or bound.
TEST_F(TokenSignInTest, ASuccessWithoutAUserIsRefused)
{
    // Seven bodies with code 200, none carrying a user record with a non-blank id; a string, an
    // array or an id of spaces counts as missing. Each is handled like a refusal with no message:
    // the login is cleared, the token kept, one log line written, and nothing bound despite the
    // stored client id.
    login()->setC_id("client-1");
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"only a token", R"({"login_token":"tok-2"})"},
        {"data an array", R"([{"user":{"user_id":"u1"}}])"},
        {"user null", R"({"user":null,"login_token":"tok-2"})"},
        {"user an empty record", R"({"user":{},"login_token":"tok-2"})"},
        {"empty user id", R"({"user":{"user_id":""}})"},
        {"user id of spaces", R"({"user":{"user_id":"  "}})"},
        {"user a text", R"({"user":"u10001"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        login()->setIsLogin(true);
        portal.setHandler("login4H5", [&c](const ReceivedRequest &) {
            // The body is built by splicing the case's data into a code-200 envelope; the handler
            // captures c by reference, and each case's element outlives its pass.
            return PortalReply::raw(R"({"code":200,"msg":"","data":)" + c.data + "}", "application/json");
        });
        const qsizetype before = portal.requests("login4H5").size();
        log.clear();
        launch();
        waitFor("login4H5", int(before) + 1);
        EXPECT_FALSE(login()->isLogin());
        EXPECT_TRUE(signInIsRoot());
        EXPECT_EQ(delegate->loginVC()->message(), QString());
        EXPECT_EQ(login()->login_token(), PortalSimulator::demoToken());
        EXPECT_EQ(log.filter("token sign-in: a reply without a user record with an id was refused").size(), 1);
        EXPECT_TRUE(portal.requests("bindGeTui").isEmpty());
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// Every way of signing out unbinds the user who signed out from the stored client id, so that
// the gateway sends that user's pushes here no more.
TEST_F(TokenSignInTest, SignOutUnbindsTheSignedOutUser)
{
    // Three ways of signing out. Each pass clears the handlers so the launch's sign-in and binding
    // get built-in replies, waits until the gateway holds u10001 for client-1, then signs out.
    // That must send exactly one unbinding, with the stored id and that user, and empty the
    // gateway. A further logout while already signed out sends nothing more.
    login()->setC_id("client-1");
    portalsim::PushGateway *gateway = portal.pushGateway();
    const struct
    {
        const char *name;
        std::function<void(AppDelegate *)> signOut;
    } ways[] = {
        {"the page's sign-out", [](AppDelegate *app) { app->homeNavViewController()->logout(); }},
        {"a refused token sign-in from a page",
         [this](AppDelegate *app) {
             // The refusing handler is set only now, so the launch's sign-in has already succeeded
             // and only this page sign-in is refused.
             portal.setHandler("login4H5", [](const ReceivedRequest &) { return PortalReply::failure(1002, "登录已失效"); });
             app->backGroundloginIn([] {});
         }},
        {"the forced update",
         [](AppDelegate *app) {
             // Presses the first button of each showing alert to take the forced update's path.
             app->showUpdate("新版本", true);
             for (platform::AlertView *alert : app->window()->findChildren<platform::AlertView *>())
                 if (alert->isShowing())
                     alert->clickButtonAtIndex(0);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        portal.clearHandlers();
        login()->setIsLogin(true);
        const qsizetype bindings = portal.requests("bindGeTui").size();
        launch();
        waitFor("bindGeTui", int(bindings) + 1);
        platform::Clock::advance(0.25);
        ASSERT_TRUE(homeIsRoot());
        ASSERT_EQ(gateway->boundUser("client-1"), "u10001");

        const qsizetype unbindings = portal.requests("unBindGeTui").size();
        way.signOut(delegate.get());
        ASSERT_NO_FATAL_FAILURE(waitFor("unBindGeTui", int(unbindings) + 1));
        EXPECT_FALSE(login()->isLogin());
        const ReceivedRequest unbind = portal.requests("unBindGeTui").last();
        EXPECT_EQ(unbind.queryValue("c_id"), "client-1");
        EXPECT_EQ(unbind.queryValue("user_id"), "u10001");
        EXPECT_TRUE(gateway->boundClientIds().isEmpty());

        login()->logout();
        waitFor("unBindGeTui", int(unbindings) + 1);
        EXPECT_EQ(portal.requests("unBindGeTui").size(), unbindings + 1) << "signed out already: nothing more";
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// The portal holds a binding and answers it only after the sign-out: the binding is undone when
// its answer comes, and whoever signed in meanwhile is bound again.
TEST_F(TokenSignInTest, ABindingAnsweredAfterTheSignOutIsUndone)
{
    // The binding is held, then the user signs out, which sends an unbinding at once. In the
    // second pass user u20002 signs in and is bound in the meantime. When the held binding is
    // finally answered 12 s later, the gateway binds u10001. The program answers with an unbinding
    // for u10001 and one log line, and in the second pass binds u20002 again: launch binding,
    // u20002's binding and the rebinding make bindings + 3.
    login()->setC_id("client-1");
    portalsim::PushGateway *gateway = portal.pushGateway();
    for (const bool otherSignsIn : {false, true}) {
        SCOPED_TRACE(otherSignsIn ? "another user signed in meanwhile" : "nobody signed in meanwhile");
        portal.clearHandlers();
        portal.setHandler("bindGeTui", [](const ReceivedRequest &) { return PortalReply::held(); });
        login()->setIsLogin(true);
        const qsizetype bindings = portal.requests("bindGeTui").size();
        const qsizetype unbindings = portal.requests("unBindGeTui").size();
        launch();
        ASSERT_TRUE(testsupport::waitUntil([&] { return portal.requests("bindGeTui").size() == bindings + 1; }));
        const ReceivedRequest held = portal.requests("bindGeTui").last();
        EXPECT_EQ(held.queryValue("user_id"), "u10001");

        login()->logout();
        ASSERT_TRUE(testsupport::waitUntil([&] { return portal.requests("unBindGeTui").size() == unbindings + 1; }));
        if (otherSignsIn) {
            portal.clearHandlers();
            portal.setHandler("login4H5", [](const ReceivedRequest &) {
                return PortalReply::success(QVariantMap{{"user", QVariantMap{{"user_id", "u20002"}}}});
            });
            delegate->backGroundloginIn([] {});
            ASSERT_TRUE(testsupport::waitUntil([&] { return gateway->boundUser("client-1") == "u20002"; }));
        }

        platform::Clock::advance(12);
        log.clear();
        // answerHeld succeeding shows the binding was indeed still held.
        ASSERT_TRUE(portal.answerHeld(portal.builtInReply(held))); // the portal binds at last
        ASSERT_EQ(gateway->boundUser("client-1"), "u10001");
        ASSERT_NO_FATAL_FAILURE(waitFor("unBindGeTui", int(unbindings) + 2));
        EXPECT_EQ(portal.requests("unBindGeTui").last().queryValue("user_id"), "u10001");
        EXPECT_EQ(log.filter("push binding: answered after its user signed out; undone").size(), 1);
        if (otherSignsIn) {
            waitFor("bindGeTui", int(bindings) + 3);
            EXPECT_EQ(gateway->boundUser("client-1"), "u20002");
        } else {
            EXPECT_TRUE(gateway->boundClientIds().isEmpty());
        }
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
}

// The reply carries only user_type and a user. A school picked while the sign-in is pending does
// not move the login to "sh02": the site code stays the one the request was sent with. The missing
// token keeps the stored one, user_type "4" is read as 4, no site record is stored, and the cookie
// copy is written even though it holds no cookies.
TEST_F(TokenSignInTest, LoginResultKeepsTheRequestOrganizationAndAMissingToken)
{
    portal.setHandler("login4H5", [](const ReceivedRequest &) {
        // No "login_token", no records but the user.
        return PortalReply::success(QVariantMap{{"user_type", "4"}, {"user", QVariantMap{{"user_id", "u4"}}}});
    });
    launch();
    RequestInterface::setOrganization("sh02");   // the user picks another school meanwhile
    waitFor("login4H5", 1);
    EXPECT_EQ(login()->siteCode(), "bj01");
    EXPECT_EQ(login()->login_token(), PortalSimulator::demoToken());
    EXPECT_EQ(login()->user_type(), 4);
    EXPECT_FALSE(login()->siteInfo());
    EXPECT_TRUE(login()->isLogin());
    EXPECT_TRUE(LoginCookieCopy::exists());
    EXPECT_EQ(LoginCookieCopy::saved(), QVariantList{});
}

// After clearCookies the saved copy is gone and the only cookie left in the store is the one the
// test added itself.
TEST_F(TokenSignInTest, ClearCookiesDropsTheCopyAndThePortalCookiesOnly)
{
    launch();
    waitFor("login4H5", 1);
    QNetworkCookie other("other", "o");
    other.setDomain("127.0.0.1");
    other.setPath("/");
    platform::CookieStore::shared()->setCookie(other);
    delegate->clearCookies();
    EXPECT_FALSE(LoginCookieCopy::exists());
    const QList<QNetworkCookie> left = platform::CookieStore::shared()->cookies();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().name(), "other");
}

} // namespace
