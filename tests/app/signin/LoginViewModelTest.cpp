// The sign-in view model against a portal on 127.0.0.1: outcomes of every road, the order in
// which a sign-in is finished, and the push-binding attempts on the manual clock.
#include "app/session/LoginCookieCopy.h"
#include "QStringPrinter.h"
#include "SigninPortal.h"

#include "app/launch/AppDelegate.h"
#include "app/portal/BaseRequestManager.h"
#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/account/LoginViewModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

using testsupport::CannedReply;
using testsupport::waitUntil;

namespace {

// The password every sign-in here sends; OutcomesOfEveryRoad checks at its end that no log line
// contains it.
const QByteArray kPassword = "s3cret-Pw!";

// Builds a code-200 reply with token "tok-1", user "u-7", site "bj01" and the given user type,
// both at the top and in the user record. It also sends three cookies, of which the sign-in keeps
// only za and tza, so the saved copy has two.
CannedReply signedIn(int userType)
{
    CannedReply reply = CannedReply::json(QStringLiteral(R"({"code":200,"data":{
        "user_type":%1, "login_token":"tok-1", "redirect_url":"http://127.0.0.1/site/index.html",
        "user":{"user_id":"u-7","user_type":%1,"user_name":"王小明"},
        "siteInfo":{"site_code":"bj01"}, "ssoinfo":{}}})").arg(userType).toUtf8());
    reply.headers = {{"Set-Cookie", "za=za-value; Path=/"}, {"Set-Cookie", "tza=tza-value; Path=/"},
                     {"Set-Cookie", "other=x; Path=/"}};
    return reply;
}

// Collects what one execution of a command delivered: each next value in order, and whether it
// ended by completing or by failing, with the error in the second case.
struct Outcome
{
    QVariantList next;
    bool completed = false;
    bool failed = false;
    platform::Error error;
    bool finished() const { return completed || failed; }
};

class LoginViewModelTest : public SigninPortal
{
protected:
    // The app delegate is installed so push-binding retries and their shared failure count go
    // through the fixture's app. Organization "bj01" is one of the three inputs the enable signal
    // needs. bindGeTui answers 200 by default, so tests that do not look at binding see no binding
    // failures.
    void SetUp() override
    {
        SigninPortal::SetUp();
        platform::Application::shared()->setDelegate(&app);
        RequestInterface::setOrganization("bj01");
        LoginModel::sharedInstance()->setIsLoginOut(true); // as every first launch leaves it
        model.setUserCode("parent01");
        model.setUserPassword(QString::fromUtf8(kPassword));
        replies["bindGeTui"] = CannedReply::json(R"({"code":200,"data":{}})");
    }
    // The delegate is cleared before the base teardown because app is a fixture member and is
    // destroyed with it.
    void TearDown() override
    {
        platform::Application::shared()->setDelegate(nullptr);
        SigninPortal::TearDown();
    }

    // Subscribes to one execution of the command and waits until it completes or fails. The
    // outcome is held through a shared pointer so the callbacks stay valid even if waiting gives
    // up and this returns first. The result is a copy of what had arrived by then.
    Outcome run(platform::Command *command, const QVariant &input)
    {
        auto outcome = std::make_shared<Outcome>();
        command->execute(input).subscribe(
            &model, [outcome](const QVariant &value) { outcome->next.append(value); },
            [outcome](const platform::Error &error) {
                outcome->failed = true;
                outcome->error = error;
            },
            [outcome] { outcome->completed = true; });
        // If the command never finishes, this expectation fails and the partial outcome is still
        // returned, so the caller's assertions show what did arrive.
        EXPECT_TRUE(waitUntil([outcome] { return outcome->finished(); }));
        return *outcome;
    }

    AppDelegate app;
    LoginViewModel model;
};

// NoRecord: a failure that came without an error record, told with the view model's own text.
enum class Expect { SignedIn, Refused, BindingParams, UnreadableError, NoRecord, PortalError };

struct RoadCase
{
    const char *name;
    bool wechat;    // wechatLoginCommand, else loginCommand
    bool patriarch; // the parent road
    CannedReply reply;
    Expect expect;
};

// Code 8888 carries binding data: the WeChat road hands the data dictionary on as a next value,
// while the password road fails with the view model's own text.
const CannedReply kUnbound = CannedReply::json(R"({"code":8888,"data":{"union_id":"U1","open_id":"O1","nick":"N","timestamp":17,"sign":"S"}})");
// A portal refusal whose code, 1001, and message must reach the error unchanged.
const CannedReply kPortalError = CannedReply::json(R"({"code":1001,"msg":"账号或密码错误"})");

// User type 5 signs in only on the parent road and is refused on the other road for both commands.
// Code 8888 yields binding parameters on either WeChat road. A body that is not an object, or an
// HTTP 500, ends in a failure.
const RoadCase kRoads[] = {
    {"password 200", false, true, signedIn(1), Expect::SignedIn},
    {"password 200 other road", false, false, signedIn(1), Expect::SignedIn},
    {"password user type 5", false, true, signedIn(5), Expect::SignedIn},
    {"password user type 5 other road", false, false, signedIn(5), Expect::Refused},
    {"password 8888", false, true, kUnbound, Expect::NoRecord},
    {"password reply that is no object", false, true, CannedReply::json("[1,2]"), Expect::NoRecord},
    {"password portal error", false, true, kPortalError, Expect::PortalError},
    {"wechat 200", true, true, signedIn(1), Expect::SignedIn},
    {"wechat user type 5", true, true, signedIn(5), Expect::SignedIn},
    {"wechat user type 5 other road", true, false, signedIn(5), Expect::Refused},
    {"wechat 8888", true, true, kUnbound, Expect::BindingParams},
    {"wechat 8888 other road", true, false, kUnbound, Expect::BindingParams},
    {"wechat portal error", true, false, kPortalError, Expect::PortalError},
    {"wechat HTTP 500", true, true, CannedReply::json(R"({"code":200})", 500), Expect::UnreadableError},
};

} // namespace

TEST_F(LoginViewModelTest, OutcomesOfEveryRoad)
{
    for (const RoadCase &c : kRoads) {
        SCOPED_TRACE(c.name);
        // The login model is shared and outlives each case, so every case starts signed out, with
        // no token and no saved cookie copy. Without this, a case could pass on the previous
        // case's state.
        LoginModel::sharedInstance()->setIsLogin(false);
        LoginModel::sharedInstance()->setLogin_token(QString());
        LoginCookieCopy::remove();
        LoginModel::sharedInstance()->setC_id("cid-1");
        // Both endpoints get the case's reply, so it is served whichever command the case runs.
        replies["login4H5"] = c.reply;
        replies["login4AppWeixin"] = c.reply;
        model.setAuthCode("code-1");
        // The patriarch flag is the command's input; it picks the parent road or the other one.
        const Outcome outcome = run(c.wechat ? model.wechatLoginCommand() : model.loginCommand(), c.patriarch);
        LoginModel *login = LoginModel::sharedInstance();
        switch (c.expect) {
        // A sign-in completes without delivering any value and leaves the token, user and site in
        // the shared login model.
        case Expect::SignedIn:
            EXPECT_TRUE(outcome.completed);
            EXPECT_TRUE(outcome.next.isEmpty());
            EXPECT_TRUE(login->isLogin());
            EXPECT_EQ(login->login_token(), "tok-1");
            EXPECT_EQ(login->userModel()->user_id, "u-7");
            EXPECT_EQ(login->siteCode(), "bj01");
            break;
        // An unbound WeChat sign-in completes with one value, the portal's data dictionary, and
        // leaves nothing signed in and no cookie copy.
        case Expect::BindingParams:
            EXPECT_TRUE(outcome.completed);
            ASSERT_EQ(outcome.next.size(), 1);
            EXPECT_EQ(outcome.next.first().toMap().value("union_id"), "U1");
            EXPECT_FALSE(login->isLogin());
            EXPECT_FALSE(LoginCookieCopy::exists());
            break;
        case Expect::Refused:
        case Expect::UnreadableError:
        case Expect::NoRecord:
        // Every failure carries an empty domain and a user info holding just the key "msg".
        case Expect::PortalError: {
            ASSERT_TRUE(outcome.failed);
            EXPECT_FALSE(login->isLogin());
            EXPECT_TRUE(login->login_token().isNull());
            EXPECT_TRUE(outcome.error.domain().isEmpty());
            const QString msg = outcome.error.userInfo().value("msg").toString();
            EXPECT_EQ(outcome.error.userInfo().size(), 1);
            if (c.expect == Expect::Refused) {
                EXPECT_EQ(outcome.error.code(), 0);
                EXPECT_EQ(msg, "亲，您没有权限登录");
            } else if (c.expect == Expect::NoRecord) {
                EXPECT_EQ(outcome.error.code(), 0);
                EXPECT_EQ(msg, "服务器繁忙，请稍后再试");
            } else if (c.expect == Expect::PortalError) {
                EXPECT_EQ(outcome.error.code(), 1001);
                EXPECT_EQ(msg, "账号或密码错误");
            } else {
                EXPECT_FALSE(msg.isEmpty());
            }
            break;
        }
        }
    }
    for (const QString &line : std::as_const(logLines))
        EXPECT_FALSE(line.contains(QString::fromUtf8(kPassword))) << "the password is never logged";
}

// The first sign-in has no auth parameters set and must send none of the binding keys. The second
// has them set and must send them with bind_type WEIXIN and login_type 1.
TEST_F(LoginViewModelTest, BindingValuesComeOnlyFromTheBindingRoad)
{
    // Both sign-ins are refused, so the second starts from the same signed-out state as the first.
    replies["login4H5"] = kPortalError;
    run(model.loginCommand(), true);
    // No "sign" key is given here; the request must still carry the key, with an empty value.
    model.setAuthParams(QVariantMap{{"union_id", "U1"}, {"open_id", "O1"}, {"nick", "昵称"}, {"timestamp", 1700000000}});
    run(model.loginCommand(), 1);
    const auto sent = requestsFor("login4H5");
    ASSERT_EQ(sent.size(), 2);
    for (const char *key : {"union_id", "open_id", "nick", "timestamp", "sign", "bind_type", "login_type"})
        EXPECT_EQ(sent[0].queryValue(key), "") << key;
    EXPECT_EQ(sent[0].queryValue("user_code"), "parent01");
    EXPECT_EQ(sent[1].queryValue("union_id"), "U1");
    EXPECT_EQ(sent[1].queryValue("nick"), "昵称");
    EXPECT_EQ(sent[1].queryValue("timestamp"), "1700000000");
    EXPECT_EQ(sent[1].queryValue("sign"), "") << "a missing sign goes out empty";
    EXPECT_EQ(sent[1].queryValue("bind_type"), "WEIXIN");
    EXPECT_EQ(sent[1].queryValue("login_type"), "1");
}

// The binding screen hands back what an unbound WeChat sign-in delivered: any dictionary the
// portal gave, an empty one too, makes the password sign-in a binding one; no data makes a plain one.
TEST_F(LoginViewModelTest, BindingFollowsTheParametersBeingThereNotTheirContent)
{
    struct Case
    {
        const char *name;
        QByteArray unboundReply;
        const char *bindType;
        const char *unionId;
    };
    // Only a dictionary, even an empty one, turns the later password sign-in into a binding one.
    // Missing, null or text data still yields one next value but a plain sign-in.
    const Case cases[] = {
        {"parameters", R"({"code":8888,"data":{"union_id":"U1"}})", "WEIXIN", "U1"},
        {"an empty dictionary", R"({"code":8888,"data":{}})", "WEIXIN", ""},
        {"no data", R"({"code":8888})", "", ""},
        {"null data", R"({"code":8888,"data":null})", "", ""},
        {"a text for data", R"({"code":8888,"data":"x"})", "", ""},
    };
    // The password sign-in is refused, so each case's binding model leaves the shared state signed
    // out for the next case.
    replies["login4H5"] = kPortalError;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replies["login4AppWeixin"] = CannedReply::json(c.unboundReply);
        model.setAuthCode("code-1");
        const Outcome unbound = run(model.wechatLoginCommand(), true);
        ASSERT_TRUE(unbound.completed);
        ASSERT_EQ(unbound.next.size(), 1);
        // A fresh view model per case, so no earlier case's auth parameters carry over.
        LoginViewModel binding;
        binding.setUserCode("parent01");
        binding.setUserPassword("pw");
        binding.setAuthParams(unbound.next.first());
        // The count before this case's run, so only the request this case sends is examined.
        const qsizetype before = requestsFor("login4H5").size();
        run(binding.loginCommand(), true);
        const auto sent = requestsFor("login4H5");
        ASSERT_EQ(sent.size(), before + 1);
        const QString bindType = QString::fromUtf8(c.bindType);
        EXPECT_EQ(sent.last().queryValue("bind_type"), bindType);
        EXPECT_EQ(sent.last().queryValue("login_type"), bindType.isEmpty() ? "" : "1");
        EXPECT_EQ(sent.last().queryValue("union_id"), QString::fromUtf8(c.unionId));
    }
}

// Watches the shared isLogin flag and records the state at the moment it turns true. By then the
// token, school, redirect address and two cookies must already be stored, the binding must not yet
// be sent, and the command must not have completed.
TEST_F(LoginViewModelTest, TheLoginFlagIsSetLastAndTheBindingFollowsIt)
{
    replies["login4H5"] = signedIn(1);
    LoginModel *login = LoginModel::sharedInstance();
    login->setC_id("cid-1");
    model.setSchool("北京第一中学");
    // An old address is stored first, so seeing the new one in the callback proves it was written
    // before the flag.
    platform::UserDefaults::standard()->setObject("http://old/", "redirect_url");
    struct Seen
    {
        bool flag = false;
        QString token, school, redirect;
        int cookies = -1;
        int bindings = -1;
    };
    Seen seen;
    bool completed = false;
    auto observer = std::make_unique<QObject>();
    platform::observe(login, "isLogin", observer.get(), [&](const QVariant &value) {
        // Only the flag turning true is recorded.
        if (!value.toBool())
            return;
        seen.flag = true;
        seen.token = login->login_token();
        seen.school = login->school();
        seen.redirect = platform::UserDefaults::standard()->stringForKey("redirect_url");
        seen.cookies = int(LoginCookieCopy::saved().size());
        seen.bindings = int(requestsFor("bindGeTui").size());
        // Still false here proves the flag is set before the command completes.
        EXPECT_FALSE(completed);
    });
    const Outcome outcome = run(model.loginCommand(), true);
    completed = true;
    observer.reset();
    EXPECT_TRUE(outcome.completed);
    ASSERT_TRUE(seen.flag);
    EXPECT_EQ(seen.token, "tok-1");
    EXPECT_EQ(seen.school, "北京第一中学");
    EXPECT_EQ(seen.redirect, "http://127.0.0.1/site/index.html");
    EXPECT_EQ(seen.cookies, 2) << "za and tza only";
    EXPECT_EQ(seen.bindings, 0) << "the binding is sent after the flag";
    // The binding follows the flag and carries the client id and the signed-in user id.
    ASSERT_TRUE(waitUntil([&] { return requestsFor("bindGeTui").size() == 1; }));
    EXPECT_EQ(requestsFor("bindGeTui").first().queryValue("c_id"), "cid-1");
    EXPECT_EQ(requestsFor("bindGeTui").first().queryValue("user_id"), "u-7");

    // A reply without "redirect_url" or "login_token" removes the address and keeps the token.
    replies["login4H5"] = CannedReply::json(R"({"code":200,"data":{"user":{"user_id":"u-7"}}})");
    run(model.loginCommand(), true);
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("redirect_url"));
    EXPECT_EQ(login->login_token(), "tok-1");
}

// With an empty client id the first binding attempt only logs that none is there. On the parent
// road a second attempt fires exactly 3 seconds later, after 2.9 + 0.1 seconds on the manual
// clock. On the other road nothing is sent even 13 seconds later.
TEST_F(LoginViewModelTest, SecondBindingAttemptThreeSecondsLaterOnTheParentRoadOnly)
{
    replies["login4H5"] = signedIn(1);
    for (const bool patriarch : {true, false}) {
        SCOPED_TRACE(patriarch ? "parent road" : "other road");
        LoginModel::sharedInstance()->setC_id(QStringLiteral("")); // empty counts as unset, as everywhere
        const int before = logCount("regid是空的");
        const int bindingsBefore = int(requestsFor("bindGeTui").size());
        run(model.loginCommand(), patriarch);
        EXPECT_EQ(logCount("regid是空的"), before + 1) << "the first attempt finds no client id";
        // The client id arrives between the two attempts, so the retry has one to send, and the
        // request shows "cid-late".
        LoginModel::sharedInstance()->setC_id("cid-late");
        platform::Clock::advance(2.9);
        EXPECT_EQ(requestsFor("bindGeTui").size(), bindingsBefore);
        platform::Clock::advance(0.1);
        if (patriarch) {
            ASSERT_TRUE(waitUntil([&] { return requestsFor("bindGeTui").size() == bindingsBefore + 1; }));
            EXPECT_EQ(requestsFor("bindGeTui").last().queryValue("c_id"), "cid-late");
        } else {
            platform::Clock::advance(10);
            EXPECT_EQ(requestsFor("bindGeTui").size(), bindingsBefore);
        }
    }
}

// Trace of the shared count: the first refused binding raises it from 8 to 9. Nothing is sent at
// 3599 seconds; at 3600 the retry fails and the count reaches 10. One hour later a third attempt
// fails with the count left at 10. A further 7200 seconds bring no fourth request.
TEST_F(LoginViewModelTest, RefusedBindingsAreRetriedHourlyWithTheSharedCount)
{
    replies["login4H5"] = signedIn(1);
    replies["bindGeTui"] = CannedReply::json(R"({"code":500,"msg":"绑定失败"})");
    LoginModel::sharedInstance()->setC_id("cid-1");
    app.setRegidFailedCount(8); // two retries left in this run
    run(model.loginCommand(), true);
    // Waits until the refused-binding log has appeared the given number of times, which marks each
    // attempt's reply as handled.
    auto failuresLogged = [&](int count) { return waitUntil([&] { return logCount("ResponseStateFailed") == count; }); };
    ASSERT_TRUE(failuresLogged(1));
    EXPECT_EQ(app.regidFailedCount(), 9);
    platform::Clock::advance(3599);
    EXPECT_EQ(requestsFor("bindGeTui").size(), 1);
    platform::Clock::advance(1);
    ASSERT_TRUE(failuresLogged(2));
    EXPECT_EQ(app.regidFailedCount(), 10);
    platform::Clock::advance(3600);
    ASSERT_TRUE(failuresLogged(3));
    EXPECT_EQ(app.regidFailedCount(), 10) << "the tenth retry was the last";
    platform::Clock::advance(7200);
    EXPECT_EQ(requestsFor("bindGeTui").size(), 3);
}

// After a logout, the hourly retry of a refused binding sends nothing and logs that it skipped.
TEST_F(LoginViewModelTest, NoHourlyRetryBindsASignedOutUser)
{
    replies["login4H5"] = signedIn(1);
    replies["bindGeTui"] = CannedReply::json(R"({"code":500,"msg":"绑定失败"})");
    LoginModel::sharedInstance()->setC_id("cid-1");
    run(model.loginCommand(), true);
    ASSERT_TRUE(waitUntil([&] { return logCount("ResponseStateFailed") == 1; }));
    LoginModel::sharedInstance()->logout();
    platform::Clock::advance(3600);
    // A binding sent by the retry stays among the open requests until the portal has received
    // it and answered, so once none is open the portal has seen everything the retry sent.
    ASSERT_TRUE(waitUntil([] { return BaseRequestManager::sharedInstance()->connectItems().isEmpty(); }));
    EXPECT_EQ(requestsFor("bindGeTui").size(), 1);
    EXPECT_EQ(logCount("push binding retry skipped"), 1);
}

// The logo command sends its input as site_id. The agreement command sends type 2 and delivers the
// data text. A site search with an empty list delivers one value and ends with the message
// "没有该学校".
TEST_F(LoginViewModelTest, DataCommandsAndASecondExecutionWhileRunning)
{
    replies["getSetting4App"] = CannedReply::json(R"({"code":200,"data":{"h5_logo":"//x/logo.png","name":"北京一中"}})");
    replies["agreement"] = CannedReply::json(R"({"code":200,"data":"<p>协议</p>"})");
    replies["siteSearch"] = CannedReply::json(R"({"code":200,"data":[]})");
    const Outcome logo = run(model.logoCommand(), "17");
    EXPECT_EQ(logo.next.first().toMap().value("name"), "北京一中");
    EXPECT_EQ(requestsFor("getSetting4App").first().queryValue("site_id"), "17");
    EXPECT_EQ(run(model.requestAgreementPrivacy(), {}).next.first(), "<p>协议</p>");
    EXPECT_EQ(requestsFor("agreement").first().queryValue("type"), "2");
    const Outcome search = run(model.requestSiteCommand(), "bj");
    EXPECT_EQ(search.next.size(), 1);
    EXPECT_EQ(search.error.userInfo().value("msg"), "没有该学校");

    // While one sign-in runs, a second execution is refused without reaching the portal.
    replies["login4H5"] = CannedReply::held();
    model.loginCommand()->execute(true);
    bool refused = false;
    // The refusal arrives through the error callback as the command's not-enabled error, and only
    // the first execution's request reaches the portal.
    model.loginCommand()->execute(true).subscribe(&model, {}, [&](const platform::Error &error) {
        refused = platform::Command::isNotEnabledError(error);
    });
    EXPECT_TRUE(refused);
    ASSERT_TRUE(waitUntil([&] { return requestsFor("login4H5").size() == 1; }));
}

// The first 1 is the value on subscribing, since account, password and organization are all set in
// SetUp. An empty password gives 0, a password again gives 1, and an empty organization gives 0.
TEST_F(LoginViewModelTest, EnableSignalFollowsAccountPasswordAndOrganization)
{
    QList<int> values;
    model.loginEnableSignal().subscribe(&model, [&](const QVariant &value) { values.append(value.toInt()); });
    model.setUserPassword("");
    model.setUserPassword("pw");
    RequestInterface::setOrganization("");
    EXPECT_EQ(values, QList<int>({1, 0, 1, 0}));
}
