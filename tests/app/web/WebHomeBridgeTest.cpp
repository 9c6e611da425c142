// The web home's bridge: the twelve handlers with their replies and effects, the page handlers,
// the trusted-origin rule and the masked message log.
#include "WebHomeFixture.h"

#include "app/launch/AppDelegate.h"
#include "app/ui/NSStringUtility.h"
#include "app/ui/QXToast.h"
#include "app/ui/UIColorExtension.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/ui/Label.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"

#include <QJsonObject>
#include <QUrlQuery>

using platform::CookieStore;
using platform::UserDefaults;
using webapptest::evaluate;

namespace {

// Reads the result member of a reply; a reply that is not a JSON object gives an invalid QVariant.
QVariant replyResult(const QString &replyJson)
{
    return QJsonDocument::fromJson(replyJson.toUtf8()).object().toVariantMap().value("result");
}

QNetworkCookie portalCookie(const QByteArray &name)
{
    QNetworkCookie made(name, "v");
    made.setDomain("127.0.0.1");
    made.setPath("/");
    return made;
}

} // namespace

// Not local, the answer is the evaluation base address, which the fixture serves at
// site.url("/kp/"), followed by the site code; local, every "kp/" is taken out of the local
// address and whatever follows its last slash dropped, so a path a/kp/b/kp/c gives a/b/, and an
// empty local address gives an empty answer.
TEST_F(WebHomeTest, GetRequestUrlAnswersTheBaseAddressForThePagesRequests)
{
    struct Case
    {
        bool local;
        QString localUrl;
        QString siteCode;
        QString expected; // %1: the evaluation platform's base address
    };
    const Case cases[] = {
        {false, QString(), "bj01", "%1bj01"},
        {true, "http://school.test/site/kp/api/", "bj01", "http://school.test/site/api/"},
        {true, "http://school.test/a/kp/b/kp/c", "bj01", "http://school.test/a/b/"},
        {true, "http://school.test/plain/", "bj01", "http://school.test/plain/"},
        {true, QString(), "bj01", ""},
    };
    showHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.localUrl.toStdString());
        LoginModel *login = LoginModel::sharedInstance();
        // The login singleton is changed in place, so every case sets all three values rather than
        // inheriting the last case's.
        login->setIsLocal(c.local);
        login->setLocalUrl(c.localUrl);
        login->setSiteCode(c.siteCode);
        const QString reply = call("getRequestUrl");
        // Expected texts without %1 are left as they are by arg.
        EXPECT_EQ(replyResult(reply).toString(), QString(c.expected).arg(site.url("/kp/"))) << reply.toStdString();
    }
}

TEST_F(WebHomeTest, DetectOnlineAnswersZeroOnlyWithoutNetwork)
{
    using Status = platform::Reachability::Status;
    // Only NotReachable counts as offline; an unknown status still answers 1.
    const std::pair<std::optional<Status>, int> cases[] = {
        {Status::Unknown, 1},
        {Status::NotReachable, 0},
        {Status::ReachableViaWiFi, 1},
        {Status::ReachableViaWWAN, 1},
    };
    showHome();
    for (const auto &[status, expected] : cases) {
        platform::Reachability::shared()->setStatusOverride(status);
        EXPECT_EQ(call("detectOnline"), QStringLiteral(R"({"result":%1})").arg(expected));
    }
    // Clears the override so later tests see the real status again.
    platform::Reachability::shared()->setStatusOverride(std::nullopt);
}

TEST_F(WebHomeTest, GetAppInfoAnswersItsTextFormWithEscapedValues)
{
    showHome();
    // The result is itself a JSON text with exactly this spacing, so it is compared as a string
    // and not only parsed.
    const QString prefix = QStringLiteral(R"js({"im_type" : 1, "app_type" : 1, "dev_type" : 1, "regId": )js");
    LoginModel *login = LoginModel::sharedInstance();

    // Without a push client id and user record: "(null)".
    QString text = replyResult(call("getAppInfo")).toString();
    // With no push client id and no user record, regId and site_id are both the literal text
    // "(null)", and client_code is getUUIDkp().
    EXPECT_EQ(text, prefix + QStringLiteral(R"js("(null)", "site_id": "(null)", "client_code": "%1"})js").arg(getUUIDkp()));

    // A quote and a backslash in the id must be escaped in the text, or the parse below would fail
    // or cut the value short.
    login->setC_id(R"(cid"with\quote)");
    auto user = std::make_shared<UserModel>();
    user->site_id = "s-1";
    login->setUserModel(user);
    text = replyResult(call("getAppInfo")).toString();
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    const QVariantMap info = QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
    EXPECT_EQ(info.value("regId").toString(), R"(cid"with\quote)");
    EXPECT_EQ(info.value("site_id").toString(), "s-1");
    EXPECT_EQ(info.value("client_code").toString(), getUUIDkp());
    EXPECT_EQ(info.value("im_type").toInt(), 1);
}

TEST_F(WebHomeTest, ChangeStatusColorColoursTheStripNowAndOnEveryReturn)
{
    struct Case
    {
        const char *data;
        QString stored;
        QColor strip; // what the page's text gives
    };
    // Transparent black, compared through rgba so colours built in different ways still match.
    const QColor clear = QColor::fromRgbF(0, 0, 0, 0);
    const Case cases[] = {
        {R"({"color":"#3DD187"})", "#3DD187", QColor(61, 209, 135)},
        {R"({"color":"#000000"})", "#000000", QColor(Qt::black)},
        {R"({"color":"red"})", "red", clear},
        {R"({"color":255})", "255", clear},
        {R"({})", "(null)", QColor(Qt::black)}, // six characters, none of them hex: read as 0
    };
    showHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        send("changeStatusColor", c.data);
        // Messages are handled asynchronously, so the test waits until the stored text has
        // changed.
        ASSERT_TRUE(webapptest::waitFor([&] { return home->statusColor() == c.stored; }));
        EXPECT_EQ(home->statusBar()->backgroundColor().rgba(), c.strip.rgba());
        // Painting the strip blue and then calling viewWillAppear shows the stored colour is
        // applied again on return, not only when the message arrives.
        home->statusBar()->setBackgroundColor(Qt::blue);
        home->viewWillAppear(false);
        EXPECT_EQ(home->statusBar()->backgroundColor().rgba(), c.strip.rgba());
    }
}

TEST_F(WebHomeTest, SetLongClickSaveImgSwitchesSavingOnOnlyForOne)
{
    // Saving goes on for 1, "1", true and " 1x"; 2, 0, null, a missing member and "yes" leave it
    // off.
    const std::pair<const char *, bool> cases[] = {
        {R"({"able":1})", true},     {R"({"able":"1"})", true},   {R"({"able":true})", true},
        {R"({"able":" 1x"})", true}, {R"({"able":2})", false},    {R"({"able":0})", false},
        {R"({"able":null})", false}, {R"({})", false},             {R"({"able":"yes"})", false},
    };
    showHome();
    EXPECT_FALSE(home->longClickSaveImgAble());
    for (const auto &[data, expected] : cases) {
        SCOPED_TRACE(data);
        // Starting from the opposite value makes each wait prove that the message changed it.
        home->setLongClickSaveImgAble(!expected);
        send("setLongClickSaveImg", data);
        ASSERT_TRUE(webapptest::waitFor([&] { return home->longClickSaveImgAble() == expected; }));
    }
}

// Runs the sign-out test once per handler, paired with whether that handler marks the login as
// logged out.
class WebHomeSignOutTest : public WebHomeTest, public ::testing::WithParamInterface<std::pair<const char *, bool>>
{
};

TEST_P(WebHomeSignOutTest, SignOutFromAPageClearsTheLoginButKeepsOtherCookies)
{
    const auto [handler, marksLoggedOut] = GetParam();
    // Two login cookies and one unrelated cookie, plus a saved copy of the za cookie that must
    // also be removed.
    CookieStore::shared()->setCookie(portalCookie("za"));
    CookieStore::shared()->setCookie(portalCookie("tza"));
    CookieStore::shared()->setCookie(portalCookie("keep"));
    storeCookieCopy(QVariantList{CookieStore::properties(portalCookie("za"))});
    showHome();
    ASSERT_FALSE(LoginModel::sharedInstance()->isLoginOut());

    send(handler);
    ASSERT_TRUE(webapptest::waitFor([] { return !LoginModel::sharedInstance()->isLogin(); }));
    EXPECT_FALSE(LoginCookieCopy::exists());
    QStringList names;
    for (const QNetworkCookie &c : CookieStore::shared()->cookies())
        names.append(QString::fromUtf8(c.name()));
    EXPECT_EQ(names, QStringList{"keep"});
    // Both handlers end the login, but only jump2LoginPage sets isLoginOut.
    EXPECT_EQ(LoginModel::sharedInstance()->isLoginOut(), marksLoggedOut);
    // The web view leaves the home page and ends up blank, its body absent or empty.
    EXPECT_TRUE(webapptest::waitFor([&] { return web()->title() != "home"; }));
    EXPECT_TRUE(webapptest::waitForScript(web(), "document.body === null || document.body.innerHTML === ''"));
}

INSTANTIATE_TEST_SUITE_P(Handlers, WebHomeSignOutTest,
                         ::testing::Values(std::make_pair("logout", false), std::make_pair("jump2LoginPage", true)));

TEST_F(WebHomeTest, Jump2OutlinkPagePresentsTheMiniProgramPageFullScreen)
{
    struct Case
    {
        QString data;
        QString title;
        QString url;
        QString naviColor;
        QColor bar;
    };
    const QString page = site.url("/site/other.html");
    // The page's obj gives title, url and color: a missing color leaves naviColor null and the bar
    // at 61, 209, 135, an empty color keeps an empty, non-null naviColor and a transparent bar,
    // and an obj that is not an object or has members of the wrong types gives null fields and the
    // default bar.
    const Case cases[] = {
        {QStringLiteral(R"({"obj":{"title":"课外","url":"%1","color":"#000000"}})").arg(page), "课外", page, "#000000",
         Qt::black},
        {QStringLiteral(R"({"obj":{"title":"课外","url":"%1"}})").arg(page), "课外", page, QString(),
         QColor(61, 209, 135)},
        {QStringLiteral(R"({"obj":{"url":"%1","color":""}})").arg(page), QString(), page, "", QColor(Qt::transparent)},
        {R"({"obj":"%1"})", QString(), QString(), QString(), QColor(61, 209, 135)},
        {R"({"obj":{"title":5,"url":[1],"color":null}})", QString(), QString(), QString(), QColor(61, 209, 135)},
    };
    showHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        send("jump2OutlinkPage", c.data);
        ASSERT_TRUE(webapptest::waitFor([&] { return home->presentedViewController() != nullptr; }));
        auto *mini = qobject_cast<OLMiniProgramStyleViewController *>(home->presentedViewController());
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(mini->modalPresentationStyle(), platform::ModalPresentationStyle::FullScreen);
        EXPECT_EQ(mini->titleStr(), c.title);
        EXPECT_EQ(mini->urlStr(), c.url);
        EXPECT_EQ(mini->naviColor(), c.naviColor);
        // QString equality treats null and empty alike, so null-ness is checked on its own.
        EXPECT_EQ(mini->naviColor().isNull(), c.naviColor.isNull());
        EXPECT_EQ(mini->naviBar()->backgroundColor().rgba(), c.bar.rgba());
        // The presented page is closed and the test waits for it to go before the next case
        // presents another.
        mini->backItemClicked();
        platform::Clock::advance(1);
        ASSERT_TRUE(webapptest::waitFor([&] { return home->presentedViewController() == nullptr; }));
    }
}

TEST_F(WebHomeTest, WechatCodeReachesThePageOnlyForItsOwnPendingRequest)
{
    // Registering the app and the messenger's URL scheme lets a request open a URL, which the
    // application records.
    platform::WeChatClient::registerApp("wxtest0123456789ab", "https://links.example/zanq/");
    platform::Application::shared()->registerURLScheme("weixin");
    showHome();
    webapptest::LogLines log;

    // Sends one request, waits for a newly opened URL with the messenger's scheme and the
    // snsapi_userinfo scope, and returns its state value.
    auto requestState = [&]() {
        const int before = platform::Application::shared()->openedURLs().size();
        send("getWechatAuthCode");
        EXPECT_TRUE(webapptest::waitFor([&] { return platform::Application::shared()->openedURLs().size() > before; }));
        const QUrl opened = platform::Application::shared()->openedURLs().constLast();
        EXPECT_EQ(opened.scheme(), "weixin");
        EXPECT_EQ(QUrlQuery(opened).queryItemValue("scope"), "snsapi_userinfo");
        return QUrlQuery(opened).queryItemValue("state");
    };
    // Posts the notification that carries an auth code together with the state it answers.
    auto answer = [](const QString &code, const QString &state) {
        platform::NotificationCenter::defaultCenter()->post("WechatAuthCode", QVariantMap{{"code", code}, {"state", state}});
    };

    const QString first = requestState();
    const QString second = requestState();
    EXPECT_NE(first, second);
    // Each request gets a fresh state of at least 16 characters.
    EXPECT_GE(first.size(), 16);

    // Only one answer reaches the page: a state from elsewhere is ignored, an empty code ends the
    // first request so its later code is dropped, and a second answer for the second request is
    // ignored.
    answer("code-foreign", "1234");  // another screen's request
    answer("", first);                // cancelled: ends the first request
    answer("code-late", first);       // the first request is over
    answer("code-ok", second);
    answer("code-again", second);
    ASSERT_TRUE(webapptest::waitFor([&] { return webapptest::received(web()).contains("code-ok"); }));
    EXPECT_EQ(webapptest::received(web()), R"([{"name":"onWechatResult2H5","data":{"result":"code-ok"}}])");
    // The code reaches the page, but the log shows it masked.
    EXPECT_FALSE(log.contains("code-ok"));
    EXPECT_TRUE(log.contains(R"("result":"***")"));
}

TEST_F(WebHomeTest, WechatRequestWithoutTheMessengerTellsThePerson)
{
    platform::WeChatClient::registerApp("wxtest0123456789ab", "https://links.example/zanq/");
    // Every URL fails to open, so the request cannot reach the messenger.
    platform::Application::shared()->setURLOpener([](const QUrl &) { return false; });
    showHome();
    webapptest::LogLines log;
    send("getWechatAuthCode");
    ASSERT_TRUE(log.waitFor("no program takes the messenger's addresses"));
    QStringList toasts;
    // Toasts are found among the key window's subviews by QXToast's tag.
    for (platform::View *view : platform::Application::shared()->keyWindow()->subviews()) {
        if (view->tag() == QXToast::kToastTag)
            toasts << qobject_cast<platform::Label *>(view)->text();
    }
    EXPECT_EQ(toasts, QStringList{"请先安装微信"});
    EXPECT_EQ(webapptest::received(web()), "[]") << "the page hears nothing";
}

TEST_F(WebHomeTest, PageHandlersReachThePage)
{
    showHome();
    // Page handlers wrap their text as the result member of data, in call order; a JSON text stays
    // a string and is not parsed.
    home->callPageHandler("onQrResult2H5", "scanned text");
    home->callPageHandler("onGetBDLocation", R"({"code":"200"})");
    ASSERT_TRUE(webapptest::waitFor([&] { return webapptest::received(web()).contains("onGetBDLocation"); }));
    EXPECT_EQ(webapptest::received(web()),
              R"([{"name":"onQrResult2H5","data":{"result":"scanned text"}},)"
              R"({"name":"onGetBDLocation","data":{"result":"{\"code\":\"200\"}"}}])");
}

TEST_F(WebHomeTest, MessagesAreLoggedWithSecretValuesMasked)
{
    LoginModel::sharedInstance()->setC_id("cid-secret-7");
    showHome();
    webapptest::LogLines log;
    const QString reply = call("getAppInfo");
    ASSERT_TRUE(reply.contains("cid-secret-7"));
    // Waiting for both the handler name and regId makes sure the reply's log lines are written
    // before checking what they leave out.
    ASSERT_TRUE(log.waitFor("getAppInfo"));
    ASSERT_TRUE(log.waitFor("regId"));
    EXPECT_FALSE(log.contains("cid-secret-7")) << log.text().toStdString();
    // Neither the push client id nor the client code from getUUIDkp() appears in the log.
    EXPECT_FALSE(log.contains(getUUIDkp())) << log.text().toStdString();
}

// A page of another host, and a real page of another server on the school's own host: neither
// is answered, and a page that keeps calling fills the log with one line, not one per message.
TEST_F(WebHomeTest, PagesOfOtherOriginsAreNotAnswered)
{
    testsupport::TestHttpServer otherServer;
    // The other server serves the same kind of bridge page under the name "other", so waitForPage
    // can tell when it has loaded.
    otherServer.setReply({200, "text/html; charset=utf-8", webapptest::bridgePage(QStringLiteral("other")), {}, false});
    showHome();
    const QString foreignPages[] = {site.foreignUrl("/site/other.html"), otherServer.baseUrl() + "site/other.html"};
    for (const QString &address : foreignPages) {
        SCOPED_TRACE(address.toStdString());
        markCurrentPage();
        web()->load(QUrl(address));
        ASSERT_TRUE(waitForPage("other"));
        webapptest::LogLines log;
        // Counted from here, since refusals from the previous address stay in the total.
        const quint64 refusedBefore = home->bridge()->refusedMessageCount();

        for (const char *handler : {"getRequestUrl", "detectOnline", "getAppInfo", "logout"})
            send(handler);
        // All four messages are refused, logout included, which leaves the login in place.
        ASSERT_TRUE(webapptest::waitFor([&] { return home->bridge()->refusedMessageCount() == refusedBefore + 4; }));
        // Repeated refusals from one page add a single log line.
        EXPECT_EQ(log.lines.filter("message from an untrusted page").size(), 1) << log.text().toStdString();
        EXPECT_TRUE(LoginModel::sharedInstance()->isLogin());
        // No reply reached the page, so window.reply was never set.
        EXPECT_EQ(evaluate(web(), "window.reply === undefined").toBool(), true);
        // Calls towards the page are held back too, and logged.
        home->callPageHandler("onQrResult2H5", "scanned text");
        EXPECT_TRUE(log.waitFor("not sent to an untrusted page"));
    }
}

TEST_F(WebHomeTest, QuickLoginAppSignsInAndThenShowsThePagesAddress)
{
    // Canned reply for the login4H5 operation, carrying the token the test expects to be stored.
    site.operations.insert("login4H5", R"({"code":200,"msg":"","data":{"user_type":3,"login_token":"token-2","user":{"user_id":"u1","site_id":"s1"}}})");
    AppDelegate delegate;
    // The delegate is a local, so it is cleared from the application before the test returns.
    platform::Application::shared()->setDelegate(&delegate);
    showHome();

    // The page asks for a quick login with an address; after signing in, the home loads that
    // address.
    send("quickLoginApp", QStringLiteral(R"({"href":"%1"})").arg(site.url("/site/pushed.html")));
    ASSERT_TRUE(waitForPage("pushed"));
    EXPECT_EQ(LoginModel::sharedInstance()->login_token(), "token-2");
    platform::Application::shared()->setDelegate(nullptr);
}
