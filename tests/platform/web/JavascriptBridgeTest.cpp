/*
 * Checks a message bridge between native handlers and a web page's script. Each test registers
 * native handlers on a JavascriptBridge attached to the fixture's view. It then serves a page from
 * a local test server that carries the common setup function, and waits, up to the engine timeout,
 * for the titles, handler calls or log lines that the page's messages cause. LogLines captures log
 * output for as long as it exists, RecordingDelegate sees every navigation the page asks for, and
 * each show call gives the page a new address. The tests cover calls both ways, queued setups,
 * single replies, the origin predicate, size and depth bounds, log masking and malformed messages.
 */
#include "support/Wait.h"
#include "WebTestHelpers.h"
#include "WebTestServer.h"

#include "platform/foundation/Log.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebNavigationDelegate.h"
#include "platform/web/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using webtest::evaluate;
using webtest::loadAndWait;
using webtest::waitForTitle;

namespace {

// The set-up every hybrid page carries, written only against the common page-side API.
const char *const kSetupFunction = R"(
function setupWebViewJavascriptBridge(callback) {
    if (window.WebViewJavascriptBridge) { return callback(WebViewJavascriptBridge); }
    if (window.WVJBCallbacks) { return window.WVJBCallbacks.push(callback); }
    window.WVJBCallbacks = [callback];
    var WVJBIframe = document.createElement('iframe');
    WVJBIframe.style.display = 'none';
    WVJBIframe.src = 'https://__bridge_loaded__';
    document.documentElement.appendChild(WVJBIframe);
    setTimeout(function () { document.documentElement.removeChild(WVJBIframe) }, 0);
}
)";

// The test's script follows the setup function in the head, so it runs while the document is
// parsed, before the body exists.
QString page(const QString &script)
{
    return QStringLiteral("<html><head><script>%1\n%2</script></head><body>page</body></html>")
        .arg(QLatin1String(kSetupFunction), script);
}

// Allows every navigation, records its URL and counts finished navigations, so tests can see which
// loads reached the delegate.
class RecordingDelegate : public WebNavigationDelegate
{
public:
    NavigationActionPolicy decidePolicyForNavigationAction(WebView *, const NavigationAction &action) override
    {
        urls.append(action.url);
        return NavigationActionPolicy::Allow;
    }
    void didFinishNavigation(WebView *) override { ++finished; }
    QList<QUrl> urls;
    int finished = 0;
};

class LogLines
{
public:
    // The sink's lambda captures this, so the sink must go before the object does; the destructor
    // removes it.
    LogLines() { m_id = Log::addSink([this](const QString &line) { lines.append(line); }); }
    ~LogLines() { Log::removeSink(m_id); }
    // Polls until some line contains the text or the engine timeout passes; false means it timed
    // out.
    bool waitFor(const QString &part)
    {
        return testsupport::waitUntil([&] { return contains(part); }, webtest::kEngineTimeoutMs);
    }
    bool contains(const QString &part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(part); });
    }
    QStringList lines;

private:
    int m_id;
};

class JavascriptBridgeTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: server, delegate, view, then bridge, which needs the
    // view already made.
    JavascriptBridgeTest()
        : view(config())
        , bridge(&view)
    {
        bridge.setWebViewDelegate(&delegate);
    }

    static WebViewConfiguration config()
    {
        WebViewConfiguration configuration;
        configuration.pageClass = QStringLiteral("BridgePage");
        return configuration;
    }

    // Loads each script at /page1, /page2 and so on, in call order, and answers whether the load
    // finished.
    bool show(const QString &script)
    {
        // Every page its own address: the server keeps the first page given for an address.
        const QString path = QStringLiteral("/page%1").arg(++m_pages);
        server.addPage(path, page(script));
        return loadAndWait(view, server.url(path));
    }

    WebTestServer server;
    RecordingDelegate delegate;
    WebView view;
    JavascriptBridge bridge;

private:
    int m_pages = 0;
};

} // namespace

TEST_F(JavascriptBridgeTest, CommonPageApiWorksBothWays)
{
    bridge.registerHandler(QStringLiteral("add"), [](const QVariantMap &data, const JavascriptBridge::Reply &reply) {
        reply(QVariantMap{{QStringLiteral("result"), data.value(QStringLiteral("a")).toInt() + data.value(QStringLiteral("b")).toInt()}});
    });
    // Pre-filled, so an empty map afterwards shows that the handler ran and got no data, not that
    // it never ran.
    QVariantMap seenWithoutData{{QStringLiteral("marker"), 1}};
    bridge.registerHandler(QStringLiteral("noData"), [&](const QVariantMap &data, const JavascriptBridge::Reply &) {
        seenWithoutData = data;
    });
    ASSERT_TRUE(show(QStringLiteral(R"(
        setupWebViewJavascriptBridge(function (bridge) {
            bridge.registerHandler('echo', function (data, responseCallback) {
                responseCallback({ echoed: data.result });
            });
            bridge.callHandler('noData');
            bridge.callHandler('add', { a: 2, b: 3 }, function (response) {
                document.title = 'sum=' + response.result;
            });
        });
    )")));
    // The native handler adds 2 and 3 and replies 5, which the page's callback writes into the
    // title.
    ASSERT_TRUE(waitForTitle(view, QStringLiteral("sum=5")));
    EXPECT_TRUE(seenWithoutData.isEmpty());

    QVariant echoed;
    // Native to page: the page's echo handler returns the non-ASCII text, which must arrive
    // unchanged.
    bridge.callHandler(QStringLiteral("echo"), QVariantMap{{QStringLiteral("result"), QStringLiteral("二维码")}},
                       [&](const QVariant &response) { echoed = response; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return echoed.isValid(); }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(echoed.toMap().value(QStringLiteral("echoed")).toString(), QStringLiteral("二维码"));
    // The delegate saw only the page itself; the load of the hidden bridge frame never reached it.
    EXPECT_EQ(delegate.urls, QList<QUrl>{server.url(QStringLiteral("/page1"))});
}

TEST_F(JavascriptBridgeTest, QueuedSetupsAreServedAndTheBridgeFrameIsNoNavigation)
{
    QStringList ready;
    bridge.registerHandler(QStringLiteral("ready"), [&](const QVariantMap &data, const JavascriptBridge::Reply &) {
        ready.append(data.value(QStringLiteral("from")).toString());
    });
    // Older bootstraps: one queues while the document is parsed; one queues once the page has
    // loaded and asks for the bridge by loading its frame, which only the frame can answer.
    ASSERT_TRUE(show(QStringLiteral(R"(
        window.WVJBCallbacks = [function (bridge) { bridge.callHandler('ready', { from: 'parse' }); }];
        window.addEventListener('load', function () {
            window.WVJBCallbacks = [function (bridge) { bridge.callHandler('ready', { from: 'frame' }); }];
            var frame = document.createElement('iframe');
            frame.src = 'https://__bridge_loaded__';
            document.body.appendChild(frame);
        });
    )")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ready.size() == 2; }, webtest::kEngineTimeoutMs));
    // Both queued callbacks were served, in queue order, and the page's queue is gone once served.
    EXPECT_EQ(ready, (QStringList{QStringLiteral("parse"), QStringLiteral("frame")}));
    EXPECT_EQ(evaluate(view, QStringLiteral("typeof window.WVJBCallbacks")).toString(), QStringLiteral("undefined"));
    for (const QUrl &url : delegate.urls)
        EXPECT_FALSE(JavascriptBridge::isBridgeURL(url)) << url.toString().toStdString();
    // Only the page's own load counts as a finished navigation; the bridge frame's does not.
    EXPECT_EQ(delegate.finished, 1);
}

// In each direction, a handler that replies twice must have only its first reply delivered.
TEST_F(JavascriptBridgeTest, RepliesCountOnceInEachDirection)
{
    bridge.registerHandler(QStringLiteral("twice"), [](const QVariantMap &, const JavascriptBridge::Reply &reply) {
        reply(QStringLiteral("first"));
        reply(QStringLiteral("second"));
    });
    int nativeReplies = 0;
    bool pageDone = false;
    bridge.registerHandler(QStringLiteral("done"), [&](const QVariantMap &, const JavascriptBridge::Reply &) { pageDone = true; });
    ASSERT_TRUE(show(QStringLiteral(R"(
        var replies = [];
        setupWebViewJavascriptBridge(function (bridge) {
            bridge.registerHandler('answerTwice', function (data, responseCallback) {
                responseCallback(1);
                responseCallback(2);
                bridge.callHandler('done');
            });
            bridge.registerHandler('report', function () { document.title = 'replies=' + replies.join(','); });
            bridge.callHandler('twice', {}, function (response) { replies.push(response); });
        });
    )")));
    // Messages keep their order, so the report comes after any second reply would have.
    ASSERT_TRUE(testsupport::waitUntil([&] { return evaluate(view, QStringLiteral("replies.length")).toInt() == 1; },
                                webtest::kEngineTimeoutMs));
    // The page's report handler writes the replies it received into the title, where only "first"
    // may appear.
    bridge.callHandler(QStringLiteral("report"));
    ASSERT_TRUE(waitForTitle(view, QStringLiteral("replies=first")));

    bridge.callHandler(QStringLiteral("answerTwice"), QVariant(), [&](const QVariant &) { ++nativeReplies; });
    // The page calls done after both of its replies, and messages keep their order, so a second
    // native reply would already have counted.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pageDone; }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(nativeReplies, 1);
}

TEST_F(JavascriptBridgeTest, UntrustedPagesAreNeitherHeardNorCalled)
{
    LogLines log;
    bool called = false;
    bridge.registerHandler(QStringLiteral("secret"), [&](const QVariantMap &, const JavascriptBridge::Reply &) { called = true; });
    QList<QUrl> asked;
    // Accepts only pages whose host is trusted.example, which the test server's page lacks, as the
    // test expects, and records each URL it is asked about.
    bridge.setOriginPredicate([&](const QUrl &url) {
        asked.append(url);
        return url.host() == QLatin1String("trusted.example");
    });
    ASSERT_TRUE(show(QStringLiteral(R"(
        setupWebViewJavascriptBridge(function (bridge) {
            bridge.registerHandler('onResult', function () { document.title = 'leaked'; });
            bridge.callHandler('secret', { code: 'x' });
        });
    )")));
    ASSERT_TRUE(log.waitFor(QStringLiteral("untrusted page")));
    EXPECT_FALSE(called);
    ASSERT_FALSE(asked.isEmpty());
    // The predicate is asked with the page's own URL.
    EXPECT_EQ(asked.last(), server.url(QStringLiteral("/page1")));

    // A native call to a refused page is logged and not sent, so the page's onResult never sets
    // the title.
    bridge.callHandler(QStringLiteral("onResult"), QVariantMap{{QStringLiteral("result"), QStringLiteral("code")}});
    EXPECT_TRUE(log.contains(QStringLiteral("not sent to an untrusted page")));
    evaluate(view, QStringLiteral("0")); // a round trip through the page
    EXPECT_NE(view.title(), QStringLiteral("leaked"));
}

// A message of any size used to hold the main thread while it was read and logged whole. One
// over the bound is refused unread: the page's side does not send it, and one posted past that
// side is refused before it is read; an untrusted page's is dropped before even its size counts.
// Logged messages are cut short.
TEST_F(JavascriptBridgeTest, OversizedMessagesAreRefusedUnreadAndLogsStayShort)
{
    // Logging is on so that the accepted message below leaves a line with its size.
    JavascriptBridge::enableLogging();
    QList<qsizetype> heard;
    bridge.registerHandler(QStringLiteral("take"), [&](const QVariantMap &data, const JavascriptBridge::Reply &) {
        heard.append(data.value(QStringLiteral("s")).toString().size());
    });
    // The bound in characters; matching it to the default fixes what the cases measure.
    const qsizetype limit = bridge.maximumMessageLength();
    ASSERT_EQ(limit, JavascriptBridge::kDefaultMaximumMessageLength);
    // The JSON text of a call of "take" of exactly `length` characters.
    const QString makeMessage = QStringLiteral(R"(
        function message(length) {
            var head = '{"handlerName":"take","data":{"s":"', tail = '"}}';
            return head + 'x'.repeat(length - head.length - tail.length) + tail;
        }
    )");
    struct Case
    {
        const char *name;
        bool trusted;
        QString script;
        QString logged; // empty: heard
    };
    // message(n) pads with x to n characters: its head is 35 characters and its tail 3, so
    // message(limit) carries limit - 38 x's. This script posts straight to the channel's bridge
    // object, past the page-side script, so only the native check stands before the handler.
    const QString postOneOver = QStringLiteral("new QWebChannel(qt.webChannelTransport, function (channel) {"
                                               " channel.objects.bridge.postMessage(message(%1)); });").arg(limit + 1);
    // The first case is stopped by the page-side script; the next two reach the native side one
    // over the bound, with the predicate accepting and refusing; the last is exactly at the bound
    // and must be heard.
    const Case cases[] = {
        {"through the page's side, one over", true, QStringLiteral("setupWebViewJavascriptBridge(function (bridge) {"
                                                             " bridge.callHandler('take', JSON.parse(message(%1)).data); });").arg(limit + 1),
         QStringLiteral("not sent (at most")},
        {"past the page's side, one over", true, postOneOver,
         QStringLiteral("refused a message of %1 characters from the page (at most %2)").arg(limit + 1).arg(limit)},
        {"untrusted, one over", false, postOneOver, QStringLiteral("message from an untrusted page")},
        {"past the page's side, at the bound", true, QStringLiteral("new QWebChannel(qt.webChannelTransport, function (channel) {"
                                                              " channel.objects.bridge.postMessage(message(%1)); });").arg(limit),
         QString()},
    };
    // Each case gets a new page, a new log capture, an empty record and a predicate that answers
    // the case's trusted flag.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        heard.clear();
        bridge.setOriginPredicate([trusted = c.trusted](const QUrl &) { return trusted; });
        ASSERT_TRUE(show(makeMessage + c.script));
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.waitFor(c.logged));
            EXPECT_TRUE(heard.isEmpty());
            // A refusal from an accepted page names a character count; an untrusted page's message
            // is dropped before its size is taken, so its line names none.
            EXPECT_EQ(c.trusted, log.contains(QStringLiteral("characters")));
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !heard.isEmpty(); }, webtest::kEngineTimeoutMs));
            // An accepted message's log line ends with its total size.
            EXPECT_TRUE(log.contains(QStringLiteral("characters in all)")));
        }
        // Every line stays within kLoggedMessageLength plus 200 characters, however long the
        // message was.
        for (const QString &line : log.lines)
            EXPECT_LE(line.size(), JavascriptBridge::kLoggedMessageLength + 200) << line.left(200).toStdString();
    }
}

// About 2 KB of nested arrays used to hold the main thread for seconds; such a message is now
// refused before anything walks it, and the page's next message is heard as usual.
TEST_F(JavascriptBridgeTest, DeeplyNestedMessagesAreRefused)
{
    LogLines log;
    QVariantList heard;
    bridge.registerHandler(QStringLiteral("take"), [&](const QVariantMap &data, const JavascriptBridge::Reply &) {
        heard.append(data.value(QStringLiteral("n")));
    });
    // nested(1000) wraps 0 in 1000 one-element arrays and nested(8) in 8.
    ASSERT_TRUE(show(QStringLiteral(R"(
        function nested(depth) { var v = 0; for (var i = 0; i < depth; ++i) v = [v]; return v; }
        setupWebViewJavascriptBridge(function (bridge) {
            bridge.callHandler('take', { n: nested(1000) });
            bridge.callHandler('take', { n: nested(8) });
            bridge.callHandler('take', { n: 'last' });
        });
    )")));
    // Two of the three calls are heard, the 8-deep one and 'last'; the 1000-deep call is refused,
    // and the calls after it still go through.
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.size() == 2; }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(heard.last(), QStringLiteral("last"));
    EXPECT_TRUE(log.contains(QStringLiteral("nested deeper than")));
    EXPECT_TRUE(log.contains(QStringLiteral("refused an unreadable message")));
}

TEST_F(JavascriptBridgeTest, LoggingGoesThroughTheMasker)
{
    LogLines log;
    JavascriptBridge::enableLogging();
    // The masker gets each message to be logged and returns what to log in its place; here it
    // replaces data.code with "***".
    JavascriptBridge::setLogMasker([](const QVariant &message) {
        QVariantMap masked = message.toMap();
        QVariantMap data = masked.value(QStringLiteral("data")).toMap();
        if (data.contains(QStringLiteral("code")))
            data.insert(QStringLiteral("code"), QStringLiteral("***"));
        masked.insert(QStringLiteral("data"), data);
        return QVariant(masked);
    });
    bool called = false;
    bridge.registerHandler(QStringLiteral("login"), [&](const QVariantMap &data, const JavascriptBridge::Reply &) {
        // The handler still receives the real code; only the log is masked.
        called = data.value(QStringLiteral("code")) == QStringLiteral("s3cr3t");
    });
    ASSERT_TRUE(show(QStringLiteral(R"(
        setupWebViewJavascriptBridge(function (bridge) { bridge.callHandler('login', { code: 's3cr3t' }); });
    )")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }, webtest::kEngineTimeoutMs));
    // The log keeps the rest of the message but never the unmasked code.
    EXPECT_TRUE(log.contains(QStringLiteral("\"handlerName\":\"login\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("***")));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cr3t")));
}

TEST_F(JavascriptBridgeTest, BadMessagesAreRefusedWithALogLine)
{
    struct Case { const char *message; const char *logged; };
    // Text that is not JSON, JSON that is an array rather than an object, an object with no
    // handler name, a name with no handler registered, and a reply id that matches no pending
    // call.
    const Case cases[] = {
        {"not json", "unreadable message"},
        {"[1, 2]", "unreadable message"},
        {"{\"data\": {}}", "without a handler name"},
        {"{\"handlerName\": \"missing\"}", "no handler for \"missing\""},
        {"{\"responseId\": \"native_cb_99\"}", "reply to no pending call"},
    };
    bool called = false;
    bridge.registerHandler(QStringLiteral("present"), [&](const QVariantMap &, const JavascriptBridge::Reply &) { called = true; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The message is JSON-encoded as the only item of an array and the brackets are cut off,
        // so it enters the script as a quoted, escaped string literal: not json becomes "not
        // json".
        LogLines log;
        // Talks to the channel directly, past the page-side script.
        ASSERT_TRUE(show(QStringLiteral("new QWebChannel(qt.webChannelTransport, function (channel) {"
                                        " channel.objects.bridge.postMessage(%1); });")
                             .arg(QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(c.message)}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))));
        EXPECT_TRUE(log.waitFor(QString::fromUtf8(c.logged)));
    }
    // None of the bad messages reached the registered handler.
    EXPECT_FALSE(called);
}
