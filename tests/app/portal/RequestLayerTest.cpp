/*
 * Drives the request layer end to end against the fixture's test server. The tests cover how a
 * RequestItem chooses its address from action, start and LoginModel's local settings, and how a
 * reply envelope becomes the block's status, data and error record. They also cover transport
 * failures and the timeout run on the test clock, the parameters and headers that go out, and what
 * the log and the keychain keep of passwords, tokens and reply cookies. The tests share
 * singletons: Configuration, LoginModel, BaseRequestManager, the log and the keychain. Each case
 * therefore sets what it depends on before it sends.
 */
#include "PortalTestFixture.h"

#include "app/portal/BaseRequestManager.h"
#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/portal/RequestItem.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"

#include <QFile>
#include <QMutex>
#include <QThread>

using testsupport::CannedReply;

namespace {

class RequestLayerTest : public PortalTestFixture
{
protected:
    // Reads the "MiPushUsingCookie" item under LoginModel's secret service. An empty optional
    // means no reply cookie text has been kept.
    static std::optional<QByteArray> keptCookie()
    {
        return platform::Keychain::password(LoginModel::secretService(), "MiPushUsingCookie");
    }
    // Writes that same item directly, so a test can choose the text the next request logs after
    // "mipushCookie:".
    static void keepCookie(const QByteArray &text)
    {
        platform::Keychain::setPassword(LoginModel::secretService(), "MiPushUsingCookie", text);
    }
};

// A plain test rather than a fixture test. It sets the four base addresses itself, and no request
// is ever sent.
TEST(HostTableTest, AddressByActionLocalFlagAndStart)
{
    platform::Configuration::instance().setOverrides({
        {AppConfig::GrowthPortalBaseURL, "https://g.test/"}, {AppConfig::EvaluationPlatformBaseURL, "https://e.test/"},
        {AppConfig::BasePlatformBaseURL, "https://b.test/"}, {AppConfig::MainSiteBaseURL, "https://m.test/"}});
    // Each case sets LoginModel's local flag and both local addresses, then expects the address
    // createItemWithtype builds for that action and start under organization "ORG".
    struct Case { QString action; QString start; bool local; QString localUrl; QString localUrlKp; QString expected; };
    // L is the local address and K the local "kp" address. Cases expect one of them with "/do?"
    // appended, or L unchanged for an action that has no "do" form.
    const QString L = "https://own.test/czapp", K = "https://cz.own.test/czkp";
    const Case cases[] = {
        {"cz/platform/site", "cndSite", false, {}, {}, "https://g.test/do?"},
        {"cz/platform/site", "cndSite", true, L, K, "https://g.test/do?"},
        {"gpl/platform/portal", "getSetting4App", true, L, K, "https://g.test/do?"},
        {"kp/platform/regions", "tree", true, L, K, "https://e.test/do?"},
        {"base/platform/portal", "appUpdateInfo", true, L, K, "https://b.test/do?"},
        {"api/public_all", "any", false, {}, {}, "https://m.test/do?"},
        {"gpl/portal", "login4H5", false, L, K, "https://g.test/ORG/do"},
        {"gpl/portal", "login4H5", true, L, K, L + "/do?"},
        {"cz/h5/login", "login", false, {}, {}, "https://g.test/ORG/do"},
        {"cz/h5/login", "login", true, L, K, L + "/do?"},
        {"gpl/common/hv/bind", "bindGeTui", false, L, K, "https://g.test/ORG/do?"},
        {"gpl/common/hv/bind", "bindGeTui", true, L, K, K + "/do?"},
        {"kp/h5/third", "bindIm", false, {}, {}, "https://e.test/ORG/do?"},
        {"kp/h5/third", "bindIm", true, L, K, K + "/do?"},
        {"kp/h5/login", "login_tea", false, {}, {}, "https://e.test/ORG/do?"},
        {"kp/h5/login", "login_tea", true, L, K, "https://kp.own.test/kpkp/do?"},   // every "cz" -> "kp"
        {"kp/other", "x", false, L, K, "https://e.test/"},
        {"kp/other", "x", true, L, K, L},
        {"kp/other", "x", true, {}, K, "https://e.test/"},                          // local without address
        {"gpl/platform/portal", "agreement", true, L, K, "https://g.test/do?"},
        {"gpl/portal", "agreement", true, L, K, "https://g.test/do?"},
    };
    LoginModel *login = LoginModel::sharedInstance();
    for (const Case &c : cases) {
        // All cases run in one loop, so the trace names the failing case.
        SCOPED_TRACE((c.action + " " + c.start + (c.local ? " local" : "")).toStdString());
        login->setIsLocal(c.local);
        login->setLocalUrl(c.localUrl);
        login->setLocalUrlKp(c.localUrlKp);
        // Built with type 0, organization "ORG" and no parameters or blocks. Only its address is
        // read.
        auto item = RequestItem::createItemWithtype(0, "ORG", c.action, c.start, {}, nullptr, nullptr);
        EXPECT_EQ(item->requestAddress(), c.expected);
    }
}

TEST_F(RequestLayerTest, EnvelopeDecoding)
{
    // Each case pairs a canned reply with the expected block arguments: status, data, whether an
    // error record comes, and that record's code and description.
    struct Case { const char *name; CannedReply reply; qint32 status; QVariant data; bool hasError; qint32 code; QString text; };
    // A code of "200" given as text counts as 200, and 8888 passes through as a status with its
    // data. Code 500 gives status 1 with error code 500 and msg as the description, or "(null)"
    // when msg is missing; a code that is an object gives error code 0. JSON that isn't an object
    // gives status 1 and no record. Unparsable bodies, HTTP 204, HTTP 500 and a wrong content type
    // give client codes 0, 0, -1011 and -1016 with the fixed description text.
    const Case cases[] = {
        {"200", CannedReply::json(R"({"code":200,"data":{"a":1}})"), 200, QVariantMap{{"a", 1}}, false, 0, {}},
        {"200 as text", CannedReply::json(R"({"code":"200","data":[1]})"), 200, QVariantList{1}, false, 0, {}},
        {"texts kept as sent, a byte order mark after an escape too",
         CannedReply::json("{\"code\":200,\"data\":[\"a\\n\xEF\xBB\xBFz\",\"\xEF\xBB\xBF\\t\"]}"), 200,
         QVariantList{QStringLiteral("a\n\uFEFFz"), QStringLiteral("\uFEFF\t")}, false, 0, {}},
        {"8888", CannedReply::json(R"({"code":8888,"data":{"union_id":"u"}})"), 8888, QVariantMap{{"union_id", "u"}}, false, 0, {}},
        {"portal error", CannedReply::json(R"({"code":500,"msg":"坏了"})"), 1, {}, true, 500, "坏了"},
        {"portal error without msg", CannedReply::json(R"({"code":500})"), 1, {}, true, 500, "(null)"},
        {"code of no integer value", CannedReply::json(R"({"code":{"x":1},"msg":"m"})"), 1, {}, true, 0, "m"},
        // JSON that is no envelope object: a failure without an error record.
        {"array", CannedReply::json("[1,2]"), 1, {}, false, 0, {}},
        {"text", CannedReply::json(R"("ok")"), 1, {}, false, 0, {}},
        {"number", CannedReply::json("5"), 1, {}, false, 0, {}},
        {"null", CannedReply::json("null"), 1, {}, false, 0, {}},
        {"msg nested too deep", CannedReply::json(R"({"code":500,"msg":)" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}"),
         1, {}, true, 0, "请求错误"},
        {"not JSON", {200, "text/plain", "<html>", {}, false}, 1, {}, true, 0, "请求错误"},
        {"HTTP 204", {204, "", "", {}, false}, 1, {}, true, 0, "请求错误"},
        {"HTTP 500", {500, "application/json", R"({"code":200})", {}, false}, 1, {}, true, -1011, "请求错误"},
        {"content type", {200, "image/png", "png", {}, false}, 1, {}, true, -1016, "请求错误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps one reply for every request until it is replaced, so each case sets its
        // own before sending.
        server.setReply(c.reply);
        const PortalAnswer answer = await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data, c.data);
        ASSERT_EQ(answer.error != nullptr, c.hasError);
        if (answer.error) {
            EXPECT_EQ(answer.error->errorCode(), c.code);
            EXPECT_EQ(answer.error->errorDescription(), c.text);
        }
        // Once the block has run, the manager no longer holds the item, whatever the outcome.
        EXPECT_TRUE(BaseRequestManager::sharedInstance()->connectItems().isEmpty());
    }
}

TEST_F(RequestLayerTest, TransportFailuresGiveStatusOneWithTheClientCode)
{
    // closedPort gives a port with no listener, so the connection is refused and the block gets
    // status 1 with code -1004.
    platform::Configuration::instance().setValue(
        AppConfig::GrowthPortalBaseURL, QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::closedPort()));
    PortalAnswer refused = await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
    EXPECT_EQ(refused.status, 1);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->errorCode(), -1004);
    EXPECT_EQ(refused.error->errorDescription(), "请求错误");

    platform::Configuration::instance().setValue(AppConfig::GrowthPortalBaseURL, server.baseUrl());
    // A held reply is accepted but never answered, so only the timeout can end this request.
    server.setReply(CannedReply::held());
    PortalAnswer timedOut;
    RequestInterface::requestSchoolInfo(recorder(timedOut));
    ASSERT_TRUE(server.waitForRequests(1));
    // While the request waits, the manager holds exactly one item for it.
    EXPECT_EQ(BaseRequestManager::sharedInstance()->connectItems().size(), 1);   // kept while in flight
    // The test clock drives the timeout. At 29.5 seconds nothing has fired; at 30.5 the block has
    // run once with -1001 and the item is gone.
    platform::Clock::advance(29.5);
    EXPECT_EQ(timedOut.calls, 0);
    platform::Clock::advance(1);
    ASSERT_EQ(timedOut.calls, 1);
    EXPECT_EQ(timedOut.error->errorCode(), -1001);
    EXPECT_TRUE(BaseRequestManager::sharedInstance()->connectItems().isEmpty());
}

TEST_F(RequestLayerTest, OwnActionAndStartReplaceTheCallersAndHeadersAreSet)
{
    server.setReply(CannedReply::json(R"({"code":200})"));
    await([](ResponseBlock block) {
        // The caller's "action" and "start" entries are replaced by the operation's own, while
        // other keys such as "k" go out as given.
        BaseRequestManager::sharedInstance()->connectWithAction(
            "cz/platform/site", "cndSite", 0, {{"action", "evil"}, {"start", "evil"}, {"k", "v"}}, block);
    });
    const auto &request = server.requests().last();
    EXPECT_EQ(request.path(), "/gp/do");
    EXPECT_EQ(request.queryValue("action"), "cz/platform/site");
    EXPECT_EQ(request.queryValue("start"), "cndSite");
    EXPECT_EQ(request.queryValue("k"), "v");
    EXPECT_EQ(request.header("User-Agent"), "kova-ios;client-parent;");
}

TEST_F(RequestLayerTest, OrganizationIsFixedWhenTheRequestStarts)
{
    server.setReply(CannedReply::json(R"({"code":200})"));
    // tokenLogin reads the organization when it is called. Switching to "sh02" straight afterwards
    // leaves the path at /gp/bj01/do, but it does change what later calls read.
    RequestInterface::setOrganization("bj01");
    PortalAnswer answer;
    RequestInterface::tokenLogin("t", recorder(answer));
    RequestInterface::setOrganization("sh02");
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.calls == 1; }));
    EXPECT_EQ(server.requests().last().path(), "/gp/bj01/do");
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "sh02");
}

TEST_F(RequestLayerTest, SecretsNeverReachTheLog)
{
    // Two Set-Cookie headers whose values must appear masked in the "cookieStr:" line.
    server.setReply({200, "application/json", R"({"code":200,"data":{}})",
                     {{"Set-Cookie", "za=COOKIEVALUE1; Path=/; HttpOnly"}, {"Set-Cookie", "tza=COOKIEVALUE2; Path=/"}}, false});
    // These four operations carry a password, a signature, a token, a login code and a card number
    // between them.
    await([](ResponseBlock block) {
        RequestInterface::accountBindWechatWithUserCode("parent", "PASSWORD-1", "u", "o", "n", "1", "SIGNATURE",
                                                        "WEIXIN", "1", block);
    });
    await([](ResponseBlock block) { RequestInterface::tokenLogin("TOKEN-1", block); });
    await([](ResponseBlock block) { RequestInterface::loginForAppWeixinWithCode("WXCODE", 2, block); });
    await([](ResponseBlock block) { RequestInterface::verifyAccountWithUserNo("n", "CARD-NO", block); });

    const QString log = logText();
    // "COOKIEVALUE" is a prefix of both cookie values, so one check covers both.
    for (const char *secret : {"PASSWORD-1", "TOKEN-1", "WXCODE", "SIGNATURE", "CARD-NO", "COOKIEVALUE"})
        EXPECT_FALSE(log.contains(secret)) << secret;
    // The lines themselves still appear: names such as user_code are kept and only values are
    // hidden.
    EXPECT_TRUE(log.contains("params:")) << log.toStdString();
    EXPECT_TRUE(log.contains("user_code")) << log.toStdString();
    EXPECT_TRUE(log.contains("cookieStr:")) << log.toStdString();
    EXPECT_TRUE(log.contains("mipushCookie:")) << log.toStdString();
    // The cookie text is never stored under a user-defaults key of that name.
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("MiPushUsingCookie"));
}

// A GET logs what it asks (masked) before it is sent, so a request that is never answered shows
// too; the reply's cookies are logged only when it succeeds.
TEST_F(RequestLayerTest, LogLinesTellWhatIsAskedBeforeSendingAndTheCookiesOfASuccess)
{
    // Every request logs the kept keychain text after "mipushCookie:", masked here to "tza=***;
    // Path=/".
    keepCookie("tza=KEPT; Path=/");
    // user_pwd and sign are masked as "***" even when nested, while "v 1" is kept. The logged
    // params also hold action and start, with keys in sorted order.
    const QVariantMap params{{"k", "v 1"}, {"user_pwd", "PASSWORD-2"}, {"nested", QVariantMap{{"sign", "SIG"}}}};
    const QString paramsLine =
        R"(params:{"action":"cz/platform/site","k":"v 1","nested":{"sign":"***"},"start":"cndSite","user_pwd":"***"})";
    const QStringList asked{paramsLine, "mipushCookie:tza=***; Path=/"};
    const auto send = [&](PortalAnswer &answer) {
        BaseRequestManager::sharedInstance()->connectWithAction("cz/platform/site", "cndSite", 0, params,
                                                                recorder(answer));
    };
    // One text, so that a failure shows the lines.
    const auto takeLines = [this] {
        // Flushing brings queued lines into the sink first. Exchanging leaves logLines empty, so
        // each call returns only what arrived since the previous call.
        platform::Log::flush();
        return std::exchange(logLines, {}).join('\n');
    };

    // Never answered: everything asked is in the log before the request has left, and nothing
    // is added while it waits or when it times out but the failure.
    server.setReply(CannedReply::held());
    // Drops whatever was logged before this point.
    takeLines();
    PortalAnswer held;
    send(held);
    // Both lines are already present right after send returns, before the server is known to have
    // the request.
    EXPECT_EQ(takeLines(), asked.join('\n'));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(takeLines(), QString());
    // 31 seconds passes the timeout. The block runs with -1001, and the only new line is the
    // failure.
    platform::Clock::advance(31);
    ASSERT_EQ(held.calls, 1);
    EXPECT_EQ(takeLines(), "GET " + server.baseUrl() + "gp/do? failed: error -1001: The request timed out.");

    // Each request logs the cookie text that the latest successful reply brought, masked.
    const QString fresh = R"(za=***; Path=/\ntza=***; Path=/)";
    struct Case { const char *name; testsupport::CannedReply reply; QString kept; QStringList after; };
    // Each case sees the kept text left by the cases before it. The first logs the earlier "tza"
    // text, then its own cookies become the kept text. A success without cookies logs
    // "cookieStr:(null)" and keeps `fresh`. A 500 carrying a Set-Cookie logs only its failure and
    // does not replace the kept text. The next success still logs `fresh`.
    const Case cases[] = {
        {"success with cookies",
         {200, "application/json", R"({"code":200})", {{"Set-Cookie", "za=FRESH; Path=/"}, {"Set-Cookie", "tza=FRESH2; Path=/"}}, false},
         "tza=***; Path=/", {"cookieStr:" + fresh}},
        {"success without cookies, no object", CannedReply::json("[1,2]"), fresh,
         {"cookieStr:(null)", "reply of cndSite is not a JSON object (5 bytes); refused"}},
        {"refused status", {500, "text/plain", "down", {{"Set-Cookie", "za=REFUSED; Path=/"}}, false}, fresh,
         {"GET " + server.baseUrl() + "gp/do? failed: error -1011: Request failed: (500)"}},
        {"after the refusal", CannedReply::json(R"({"code":200})"), fresh, {"cookieStr:(null)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        await([&](ResponseBlock block) {
            BaseRequestManager::sharedInstance()->connectWithAction("cz/platform/site", "cndSite", 0, params, block);
        });
        // Expected order: the params line, the masked kept text, then the case's own lines.
        EXPECT_EQ(takeLines(), (QStringList{paramsLine, "mipushCookie:" + c.kept} + c.after).join('\n'));
    }
}

// The latest "Set-Cookie" text of a GET reply holds session cookies: it is a keychain item, never
// a clear user-defaults value, and it is only ever logged masked.
TEST_F(RequestLayerTest, TheLatestReplyCookieIsAKeychainItemLoggedMasked)
{
    // The whole header text is kept in the keychain, attributes such as HttpOnly included.
    server.setReply({200, "application/json", R"({"code":200})", {{"Set-Cookie", "za=SESSION-1; Path=/; HttpOnly"}}, false});
    await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
    EXPECT_EQ(keptCookie(), QByteArray("za=SESSION-1; Path=/; HttpOnly"));
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("MiPushUsingCookie"));
    // Every defaults value is checked as JSON, so a copy under any key would be caught.
    const QVariantMap defaults = platform::UserDefaults::standard()->dictionaryRepresentation();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        EXPECT_FALSE(platform::variantToJson(it.value()).contains("SESSION-1")) << it.key().toStdString();

    // This second reply brings no cookie, so its "mipushCookie:" line shows the kept text, masked.
    logLines.clear();
    server.setReply(CannedReply::json(R"({"code":200})"));
    await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
    platform::Log::flush();
    EXPECT_TRUE(logLines.contains("mipushCookie:za=***; Path=/; HttpOnly")) << logText().toStdString();
    EXPECT_FALSE(logText().contains("SESSION-1"));
}

// The server names its cookies as it likes; a name is no reason to show a value, neither in the
// reply's line nor in every later request's line.
TEST_F(RequestLayerTest, EveryCookieValueIsMaskedWhateverTheCookieIsNamed)
{
    // Names with a space and a tab, and names equal to the attribute names "path" and "Domain".
    // Each must still be treated as a cookie whose value is hidden.
    for (const QByteArray &name : {QByteArray("my cookie"), QByteArray("tab\tname"), QByteArray("path"), QByteArray("Domain")}) {
        SCOPED_TRACE(name.toStdString());
        logLines.clear();
        server.setReply({200, "application/json", R"({"code":200})", {{"Set-Cookie", name + "=SECRET-VALUE; Path=/"}}, false});
        await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
        server.setReply(CannedReply::json(R"({"code":200})"));
        await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
        platform::Log::flush();
        // Masking keeps the name and the attribute and replaces only the value.
        const QString masked = QString::fromUtf8(name) + "=***; Path=/";
        EXPECT_TRUE(logLines.contains("cookieStr:" + masked)) << logText().toStdString();
        EXPECT_TRUE(logLines.contains("mipushCookie:" + masked)) << logText().toStdString();
        EXPECT_FALSE(logText().contains("SECRET-VALUE")) << logText().toStdString();
    }
}

// A reply may bring a new cookie text every time: it is kept in memory at once and stored by the
// keychain's own writer, never on the main thread while the reply is handled. A store that fails
// (no folder can be made where the keychain file goes) tells in the log on which thread it ran.
TEST(ReplyCookieStoreTest, ANewReplyCookieIsStoredOffTheMainThread)
{
    testsupport::TestHttpServer server;
    platform::Configuration::instance().setOverrides(testsupport::portalBasesAt(server.baseUrl()));
    // A plain file where the keychain's folder would go makes each keychain write fail. Each
    // failure logs "Keychain: could not write" on the thread doing the store.
    QFile standIn(platform::AppContainer::libraryDirectory() + QStringLiteral("/Keychain"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.close();
    QMutex mutex;
    QList<QThread *> storedOn;
    // The writer thread may call the sink, so the list is guarded by the mutex.
    const int sink = platform::Log::addSink([&](const QString &line) {
        QMutexLocker lock(&mutex);
        if (line.startsWith(QLatin1String("Keychain: could not write")))
            storedOn.append(QThread::currentThread());
    });

    for (const QByteArray &cookie : {QByteArray("za=NEW-1; Path=/"), QByteArray("za=NEW-2; Path=/")}) {
        server.setReply({200, "application/json", R"({"code":200})", {{"Set-Cookie", cookie}}, false});
        int answers = 0;
        RequestInterface::requestSchoolInfo([&](qint32, const QVariant &, std::shared_ptr<ResponseErrorInfo>) { ++answers; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers == 1; }));
        // Read straight after the answer, the value is already the new cookie even though the
        // write to disk fails.
        EXPECT_EQ(platform::Keychain::password(LoginModel::secretService(), "MiPushUsingCookie"), cookie) << "at once";
    }
    // Pending writes are flushed so their failure lines arrive before the sink is removed.
    platform::Keychain::flush();
    platform::Log::removeSink(sink);
    QMutexLocker lock(&mutex);
    // At least one failed write must have been seen, and none of them on the main thread.
    ASSERT_FALSE(storedOn.isEmpty());
    for (QThread *thread : std::as_const(storedOn))
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
}

TEST(RequestLogMaskTest, CookieValuesAreMaskedAttributesKept)
{
    // Header texts are separated by newlines. A value after a name's "=" becomes "***", while
    // Path, HttpOnly and Expires keep theirs, including the comma inside the Expires date.
    EXPECT_EQ(RequestItem::maskedCookieText(QString("za=abc; Path=/; HttpOnly\ntza=def; Expires=Thu, 01 Jan 2099 00:00:00 GMT")),
              "za=***; Path=/; HttpOnly\ntza=***; Expires=Thu, 01 Jan 2099 00:00:00 GMT");
    // A null variant gives "(null)".
    EXPECT_EQ(RequestItem::maskedCookieText(QVariant()), "(null)");

    // Headers joined into one text (", " between them), and what stands where an attribute's
    // value should: a value is kept only in its attribute's usual form.
    const QList<std::pair<QString, QString>> texts = {
        {"za=1; Path=/, path=2; Domain=school.test", "za=***; Path=/, path=***; Domain=school.test"},
        {"a=1; Expires=Thu, 01 Jan 2099 00:00:00 GMT, Domain=2; Max-Age=60",
         "a=***; Expires=Thu, 01 Jan 2099 00:00:00 GMT, Domain=***; Max-Age=60"},
        {"a=1; Path=/, LONE-SECRET", "a=***; Path=***"},
        {"LONE-SECRET; HttpOnly; UNKNOWN-SECRET; Comment=C-SECRET", "***; HttpOnly; ***; Comment=***"},
        {"a=1, b=2; Secure", "a=***; Secure"},
    };
    // Compared as std::string so a failure prints both texts.
    for (const auto &[text, masked] : texts)
        EXPECT_EQ(RequestItem::maskedCookieText(text).toStdString(), masked.toStdString());
}

} // namespace
