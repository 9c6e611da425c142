/*
 * Drives WebView against a local WebTestServer, one test per behaviour. Each test builds views
 * from a WebViewConfiguration keyed by a page class name, loads pages served by its fixture's
 * server, and checks results by evaluating script in the page. Nothing waits on a fixed delay:
 * each check polls its condition with testsupport::waitUntil up to the engine timeout.
 * RecordingDelegate stands in for a real navigation delegate, logging each decision and counting
 * finished and failed loads. Views of one page class share a cookie store, so tests pick distinct
 * class names wherever sharing would matter.
 */
#include "support/LogLines.h"
#include "support/PageProbes.h"
#include "support/ShownDialogs.h"
#include "support/Wait.h"
#include "WebTestHelpers.h"
#include "WebTestServer.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/web/LongPressRecognizer.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebNavigationDelegate.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebView.h"

#include <QApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace platform;
using webtest::evaluate;
using webtest::loadAndWait;

namespace {

// Only the page class is set; as the cookie test shows, views with the same class share one cookie
// store and one storage directory.
WebViewConfiguration configuration(const QString &pageClass)
{
    WebViewConfiguration config;
    config.pageClass = pageClass;
    return config;
}

// Logs every navigation it is asked about, in order, and counts finished and failed navigations.
// It cancels any navigation whose URL path contains "blocked" and allows all others, so a test can
// provoke a refusal just by linking to such a path.
class RecordingDelegate : public WebNavigationDelegate
{
public:
    NavigationActionPolicy decidePolicyForNavigationAction(WebView *, const NavigationAction &action) override
    {
        actions.append(action);
        return action.url.path().contains(QLatin1String("blocked")) ? NavigationActionPolicy::Cancel
                                                                    : NavigationActionPolicy::Allow;
    }
    void didFinishNavigation(WebView *) override { ++finished; }
    void didFailNavigation(WebView *, const QString &) override { ++failed; }

    // Cancelled actions are listed too, since each action is appended before the decision is
    // returned.
    QList<NavigationAction> actions;
    int finished = 0;
    int failed = 0;
};

// gtest builds a fresh fixture for each test, so each test gets its own server, port and routes.
class WebViewTest : public ::testing::Test
{
protected:
    WebTestServer server;
};

} // namespace

// The page's inline script runs during parsing, before #last exists, so parsedBeforeScript is
// false. The user script, injected at document end, finds #last in the main frame and #inner in
// the iframe, so sawEnd is "true" in both. The iframe loads on its own, so its value is polled
// rather than read once.
TEST_F(WebViewTest, UserScriptsRunAtDocumentEndInEveryFrame)
{
    server.addPage(QStringLiteral("/frame"), QStringLiteral("<html><body><p id='inner'>inner</p></body></html>"));
    server.addPage(QStringLiteral("/page"), QStringLiteral(
        "<html><body><script>window.parsedBeforeScript = !!document.getElementById('last');</script>"
        "<iframe src='/frame'></iframe><p id='last'>end</p></body></html>"));
    WebViewConfiguration config = configuration(QStringLiteral("ScriptPage"));
    // Records whether the whole document had been parsed when the script ran.
    config.userScripts.append({QStringLiteral("document.documentElement.dataset.sawEnd ="
                                              " String(!!document.getElementById('last') || !!document.getElementById('inner'));"),
                               UserScript::InjectionTime::AtDocumentEnd, false});
    WebView view(config);

    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/page"))));
    // False shows the page's own script ran before the document ended, which is what gives the
    // sawEnd check below its meaning.
    EXPECT_EQ(evaluate(view, QStringLiteral("window.parsedBeforeScript")).toBool(), false);
    EXPECT_EQ(evaluate(view, QStringLiteral("document.documentElement.dataset.sawEnd")).toString(), QStringLiteral("true"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return evaluate(view, QStringLiteral("document.querySelector('iframe').contentDocument.documentElement.dataset.sawEnd"))
                   .toString() == QStringLiteral("true");
    }, webtest::kEngineTimeoutMs));
}

// Checks that the name is appended after a space to an agent starting with "Mozilla/5.0", that the
// same string goes out in the HTTP header, and that a custom agent replaces the whole string.
TEST_F(WebViewTest, UserAgentCarriesTheApplicationName)
{
    server.addPage(QStringLiteral("/ua"), QStringLiteral("<html><body>ua</body></html>"));
    WebViewConfiguration config = configuration(QStringLiteral("AgentPage"));
    config.applicationNameForUserAgent = QStringLiteral("Sample-App phone");
    WebView view(config);

    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/ua"))));
    const QString agent = evaluate(view, QStringLiteral("navigator.userAgent")).toString();
    EXPECT_TRUE(agent.endsWith(QStringLiteral(" Sample-App phone"))) << agent.toStdString();
    EXPECT_TRUE(agent.startsWith(QStringLiteral("Mozilla/5.0"))) << agent.toStdString();
    // The server keeps the User-Agent of the latest request, here the load of /ua, so this
    // compares the header the engine sent with what script reads.
    EXPECT_EQ(server.lastUserAgent(), agent.toUtf8());

    // A second view of the class does not append the name twice.
    WebView again(config);
    ASSERT_TRUE(loadAndWait(again, server.url(QStringLiteral("/ua"))));
    // Equal to the first agent: had the second view appended the name again, the string would end
    // with it twice.
    EXPECT_EQ(evaluate(again, QStringLiteral("navigator.userAgent")).toString(), agent);

    WebViewConfiguration custom = configuration(QStringLiteral("CustomAgentPage"));
    // customUserAgent replaces the whole string, with no Mozilla prefix and no application name.
    custom.customUserAgent = QStringLiteral("Whole/1.0");
    WebView customView(custom);
    ASSERT_TRUE(loadAndWait(customView, server.url(QStringLiteral("/ua"))));
    EXPECT_EQ(evaluate(customView, QStringLiteral("navigator.userAgent")).toString(), QStringLiteral("Whole/1.0"));
}

// Views of one page class get the same store object and views of another class a different one;
// the class also names a directory under the app container's Library/WebKit.
TEST_F(WebViewTest, CookieStoreIsSharedByThePageClassAndReachesThePage)
{
    server.addPage(QStringLiteral("/cookies"), QStringLiteral("<html><body>cookies</body></html>"));
    WebView first(configuration(QStringLiteral("HomePage")));
    WebView second(configuration(QStringLiteral("HomePage")));
    WebView other(configuration(QStringLiteral("OtherPage")));
    ASSERT_EQ(first.cookieStore(), second.cookieStore());
    ASSERT_NE(first.cookieStore(), other.cookieStore());
    EXPECT_TRUE(QDir(AppContainer::home() + QStringLiteral("/Library/WebKit/HomePage")).exists());

    // Domain and path are set because a cookie without a domain is refused, as
    // CookieWithoutDomainIsRefused checks.
    QNetworkCookie cookie("za", "token-1");
    cookie.setDomain(QStringLiteral("127.0.0.1"));
    cookie.setPath(QStringLiteral("/"));
    bool set = false;
    // setCookie answers through a callback, and the load waits for it so the page cannot be
    // fetched before the cookie is stored.
    first.cookieStore()->setCookie(cookie, [&] { set = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return set; }, webtest::kEngineTimeoutMs));

    // Loaded in second, not first, so the cookie is seen through the shared store rather than
    // through the view that wrote it.
    ASSERT_TRUE(loadAndWait(second, server.url(QStringLiteral("/cookies"))));
    EXPECT_EQ(evaluate(second, QStringLiteral("document.cookie")).toString(), QStringLiteral("za=token-1"));
    // other has its own store, so its page sees no cookie at all.
    ASSERT_TRUE(loadAndWait(other, server.url(QStringLiteral("/cookies"))));
    EXPECT_EQ(evaluate(other, QStringLiteral("document.cookie")).toString(), QString());

    // A cookie written by the page shows up in the store's list.
    evaluate(second, QStringLiteral("document.cookie = 'fromPage=1; path=/'"));
    QList<QNetworkCookie> all;
    bool unanswered = false;
    // The page's write may reach the store later, so the whole query is repeated until both za and
    // fromPage are listed. Each round waits for its own answer; if one never comes, unanswered
    // ends the loop at once and the assertion below names the cause instead of a bare timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Shared with the callback, which may come after a case that gave up on it has ended.
        auto listed = std::make_shared<std::optional<QList<QNetworkCookie>>>();
        first.cookieStore()->getAllCookies([listed](const QList<QNetworkCookie> &cookies) { *listed = cookies; });
        unanswered = !testsupport::waitUntil([listed] { return listed->has_value(); }, webtest::kEngineTimeoutMs);
        // In a round that gave up, listed is still empty, so value_or gives an empty list.
        all = listed->value_or(QList<QNetworkCookie>());
        return unanswered || all.size() == 2;
    }, webtest::kEngineTimeoutMs));
    ASSERT_FALSE(unanswered) << "the cookie store never listed its cookies";

    bool deleted = false;
    // Once za is deleted only the page's own cookie remains, so the reloaded page sees fromPage=1
    // alone.
    first.cookieStore()->deleteCookie(cookie, [&] { deleted = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return deleted; }, webtest::kEngineTimeoutMs));
    ASSERT_TRUE(loadAndWait(second, server.url(QStringLiteral("/cookies"))));
    EXPECT_EQ(evaluate(second, QStringLiteral("document.cookie")).toString(), QStringLiteral("fromPage=1"));
}

// A cookie with neither domain nor path still gets its completion called, yet the store stays
// empty.
TEST_F(WebViewTest, CookieWithoutDomainIsRefused)
{
    WebView view(configuration(QStringLiteral("HomePage")));
    bool done = false;
    view.cookieStore()->setCookie(QNetworkCookie("za", "1"), [&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, webtest::kEngineTimeoutMs));
    // Starts non-empty so an empty list can only come from the callback writing it.
    QList<QNetworkCookie> all{QNetworkCookie("placeholder")};
    bool listed = false;
    view.cookieStore()->getAllCookies([&](const QList<QNetworkCookie> &cookies) { all = cookies; listed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed; }, webtest::kEngineTimeoutMs));
    EXPECT_TRUE(all.isEmpty());
}

// The first load is reported as a main-frame action for /start and finishes once. Clicking the
// link asks about /blocked, which the delegate cancels; a later script navigation to /next still
// succeeds, and neither counts as a failure.
TEST_F(WebViewTest, NavigationDelegateDecidesAndHearsTheEnd)
{
    server.addPage(QStringLiteral("/start"), QStringLiteral("<html><body><a id='go' href='/blocked'>go</a></body></html>"));
    server.addPage(QStringLiteral("/next"), QStringLiteral("<html><head><title>next</title></head><body></body></html>"));
    WebView view(configuration(QStringLiteral("PolicyPage")));
    RecordingDelegate delegate;
    view.setNavigationDelegate(&delegate);

    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/start"))));
    ASSERT_FALSE(delegate.actions.isEmpty());
    EXPECT_EQ(delegate.actions.first().url, server.url(QStringLiteral("/start")));
    EXPECT_TRUE(delegate.actions.first().isMainFrame);
    EXPECT_EQ(delegate.finished, 1);

    // A cancelled link leaves the page where it was.
    evaluate(view, QStringLiteral("document.getElementById('go').click()"));
    // The second action is the click; since the delegate cancelled it, the page stays on /start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.actions.size() == 2; }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(delegate.actions.last().url, server.url(QStringLiteral("/blocked")));
    EXPECT_EQ(delegate.actions.last().navigationType, NavigationType::LinkActivated);
    evaluate(view, QStringLiteral("location.href = '/next'"));
    // Reaching the title of /next shows that a cancelled navigation does not stop the next one.
    ASSERT_TRUE(webtest::waitForTitle(view, QStringLiteral("next")));
    EXPECT_EQ(view.url(), server.url(QStringLiteral("/next")));
    EXPECT_EQ(delegate.failed, 0);
}

// loadHTMLString shows markup without the server, and the title wait checks that non-ASCII text
// survives. An empty URL leaves the HTML page in place, and a script that throws yields an invalid
// QVariant.
TEST_F(WebViewTest, LoadsHtmlTextsAndRefusesEmptyAddresses)
{
    WebView view(configuration(QStringLiteral("TextPage")));
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.loadHTMLString(QStringLiteral("<html><head><title>文本</title></head><body>x</body></html>"));
    ASSERT_TRUE(webtest::waitForTitle(view, QStringLiteral("文本")));

    view.load(QUrl());
    EXPECT_EQ(view.title(), QStringLiteral("文本"));
    EXPECT_EQ(evaluate(view, QStringLiteral("1 + 2")).toInt(), 3);
    EXPECT_FALSE(evaluate(view, QStringLiteral("throw new Error('x')")).isValid());
}

namespace {

// One long-press scenario: how far the clock moves while pressed, where the pointer moves, whether
// the release comes before the clock moves, and whether the recognizer should fire.
struct PressCase
{
    const char *name;
    double heldSeconds;
    QPoint moveTo;       // (0,0) = no move
    bool releaseEarly;
    bool recognised;
};

} // namespace

TEST_F(WebViewTest, LongPressNeedsHalfASecondHeldStill)
{
    // Every press is at (50,60). 0.5 s is enough and 0.49 s is not; releasing before the clock
    // moves cancels; moving to (80,60), 30 px right, cancels; moving to (52,63), 2 px and 3 px
    // off, still counts.
    const PressCase cases[] = {
        {"held long enough", 0.5, {}, false, true},
        {"too short", 0.49, {}, false, false},
        {"released before the time", 0.6, {}, true, false},
        {"moved away", 0.6, {80, 60}, false, false},
        {"small wobble", 0.6, {52, 63}, false, true},
    };
    server.addPage(QStringLiteral("/press"), QStringLiteral("<html><body style='height:2000px'>press</body></html>"));
    WebView view(configuration(QStringLiteral("PressPage")));
    view.resize(375, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/press"))));
    LongPressRecognizer recognizer;
    recognizer.attach(&view);
    QSignalSpy began(&recognizer, &LongPressRecognizer::began);

    for (const PressCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each count covers only that case's press.
        began.clear();
        QWidget *target = view.contentWidget();
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(50, 60));
        if (!c.moveTo.isNull())
            QTest::mouseMove(target, c.moveTo);
        if (c.releaseEarly)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(50, 60));
        // The hold is made with Clock::advance rather than a sleep; with releaseEarly the button
        // is already up when the clock moves, so the time passes with nothing pressed.
        Clock::advance(c.heldSeconds);
        if (!c.releaseEarly)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(50, 60));
        // ASSERT ends the test at the first failing case, and SCOPED_TRACE names it.
        ASSERT_EQ(began.size(), c.recognised ? 1 : 0);
        if (c.recognised) {
            // began carries the press point, not the point a wobble moved to.
            EXPECT_EQ(began.first().value(0).toPointF(), QPointF(50, 60));
        }
    }
}

// With scrolling off the page itself stays put under the wheel, while an area inside the page
// that scrolls by itself still follows it.
TEST_F(WebViewTest, ScrollingOffKeepsTheWheelFromThePageButNotFromItsInnerAreas)
{
    // The page is 5000 px tall; #inner covers y 200 to 400 and scrolls its 3000 px content by
    // itself.
    server.addPage(QStringLiteral("/long"), QStringLiteral(
        "<html><body style='margin:0;height:5000px'>"
        "<div id='inner' style='position:absolute;top:200px;width:300px;height:200px;overflow-y:auto'>"
        "<div style='height:3000px'>inner</div></div></body></html>"));
    WebView view(configuration(QStringLiteral("ScrollPage")));
    view.resize(375, 600);
    view.show();
    view.setScrollEnabled(false);
    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/long"))));
    // One whole wheel gesture, so that the engine picks the area under each wheel afresh rather
    // than keeping the one the previous wheels went to.
    auto wheelAt = [&](const QPointF &at) {
        QWidget *target = view.contentWidget();
        for (const auto &[phase, delta] : {std::pair{Qt::ScrollBegin, QPoint()}, std::pair{Qt::ScrollUpdate, QPoint(0, -120)},
                                           std::pair{Qt::ScrollEnd, QPoint()}}) {
            // A y delta of -120 is one wheel notch that scrolls content downward; the global
            // position is mapped from the local one.
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, phase, false);
            QCoreApplication::sendEvent(target, &event);
        }
    };
    // An invalid result reads as 0.
    auto number = [&](const char *script) { return evaluate(view, QString::fromLatin1(script)).toInt(); };

    // Events reach the page in order, so once the inner area has moved the wheel over the page
    // itself has been handled too.
    wheelAt(QPointF(100, 100));
    // The wheel at (100,300) is over #inner and is repeated until that area moves; the earlier
    // wheel at (100,100) is over the page itself and must leave window.scrollY at 0.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        wheelAt(QPointF(100, 300));
        return number("document.getElementById('inner').scrollTop") > 0;
    }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(number("window.scrollY"), 0);
    // A script can still scroll the page: turning scrolling off only keeps the wheel from it.
    EXPECT_EQ(number("window.scrollTo(0, 50); window.scrollY"), 50);

    view.setScrollEnabled(true);
    // Above 50 shows the wheel moves the page again, from where the script left it.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        wheelAt(QPointF(100, 100));
        return number("window.scrollY") > 50;
    }, webtest::kEngineTimeoutMs));
}

// The page's console and its script errors reach the program's log, through the masker, with
// the script's address but not its query; a page that writes without end is cut off.
TEST_F(WebViewTest, ConsoleMessagesGoToTheLogMasked)
{
    QStringList lines;
    // Every log line is collected here; the sink is removed and the masker reset after the view's
    // scope, so later tests log as usual.
    const int sink = Log::addSink([&](const QString &line) { lines.append(line); });
    WebPage::setConsoleMasker([](const QString &message) { return QString(message).replace(QStringLiteral("secret"), QStringLiteral("***")); });
    server.addPage(QStringLiteral("/noisy.js"), QStringLiteral("console.warn('from the script');"));
    // The page logs a warning from an external script fetched with a query, logs a message holding
    // "secret", throws by calling an undefined function, then logs 500 numbered lines.
    server.addPage(QStringLiteral("/console"), QStringLiteral(
        "<html><head><script src='/noisy.js?token=t-1'></script>"
        "<script>console.log('the secret is out'); undefinedFunction();</script>"
        "<script>for (var i = 0; i < 500; ++i) console.info('line ' + i);</script></head><body>console</body></html>"));
    server.addPage(QStringLiteral("/quiet"), QStringLiteral("<html><body>quiet</body></html>"));
    {
        WebView view(configuration(QStringLiteral("ConsolePage")));
        ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/console"))));
        // Three messages precede the loop, the warning, the masked line and the error, so the cap
        // kLoggedConsoleMessages leaves that number minus three for the numbered lines.
        ASSERT_TRUE(testsupport::waitUntil([&] { return lines.filter(QStringLiteral("line ")).size() == WebPage::kLoggedConsoleMessages - 3; },
                                    webtest::kEngineTimeoutMs));
        // The view loads /quiet and is destroyed before the sink is removed, so whatever is logged
        // on leaving the page or tearing down the view is still captured.
        ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/quiet"))));
    }
    Log::removeSink(sink);
    WebPage::setConsoleMasker({});

    // The page's own messages are found by the "Page console" tag, while "secret" and t-1 are
    // searched over all lines, so no line anywhere may leak them.
    const QStringList console = lines.filter(QStringLiteral("Page console"));
    EXPECT_TRUE(console.filter(QStringLiteral("the *** is out")).size() == 1) << console.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("secret")).isEmpty());
    // The script's address shows up once, yet its query value t-1 appears nowhere.
    EXPECT_EQ(console.filter(QStringLiteral("noisy.js")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("t-1")).isEmpty());
    EXPECT_EQ(console.filter(QStringLiteral("undefinedFunction")).size(), 1);
    EXPECT_EQ(console.filter(QStringLiteral("line ")).size(), WebPage::kLoggedConsoleMessages - 3);
    EXPECT_EQ(console.filter(QStringLiteral("more messages of the page were not logged")).size(), 1);
}

// Pages get no new windows. Without a click, as often as a page asks, window.open answers null
// and nothing is made, so the page goes on answering scripts; what a click opens is dropped
// before it is shown.
TEST_F(WebViewTest, PagesGetNoNewWindows)
{
    // With no body margin the button covers (0,0) to (300,100), so a click at (50,50) lands on it.
    server.addPage(QStringLiteral("/opener"), QStringLiteral(
        "<html><body style='margin:0'><button style='width:300px;height:100px'"
        " onclick='window.clicked = window.open(\"/opened\")'>open</button></body></html>"));
    server.addPage(QStringLiteral("/opened"), QStringLiteral("<html><body>opened</body></html>"));
    WebView view(configuration(QStringLiteral("OpenerPage")));
    view.resize(375, 600);
    view.show();
    int requested = 0;
    QObject::connect(view.page(), &QWebEnginePage::newWindowRequested, [&] { ++requested; });
    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/opener"))));
    // The top-level widget count before any open; matching it at the end shows no window was made.
    const qsizetype windows = QApplication::topLevelWidgets().size();

    // 5000 calls without a gesture all return null and raise no request, and the page still
    // answers the next script.
    EXPECT_EQ(evaluate(view, QStringLiteral("var opened = 0;"
                                            " for (var i = 0; i < 5000; ++i) if (window.open('/opened')) ++opened;"
                                            " String(opened)")).toString(), QStringLiteral("0"));
    EXPECT_EQ(evaluate(view, QStringLiteral("document.querySelector('button').textContent")).toString(), QStringLiteral("open"));
    EXPECT_EQ(requested, 0);

    // A real click counts as a gesture: the engine raises one request, and the window the script
    // got back ends up reported as closed.
    QTest::mouseClick(view.contentWidget(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return evaluate(view, QStringLiteral("!!window.clicked && window.clicked.closed")).toBool();
    }, webtest::kEngineTimeoutMs));
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(view.url(), server.url(QStringLiteral("/opener")));
}

// What a click asks to open in a new window is still a navigation for the delegate to hear of:
// its address, as a link (a link to another window, or window.open in the click's handler). The
// window itself is never opened, whatever the delegate answers.
TEST_F(WebViewTest, NewWindowAddressesReachTheNavigationDelegate)
{
    // Each element is 100 px tall and stacked from y 0, so clicks at y 50, 150 and 250 hit the
    // link, the button and the refused link.
    server.addPage(QStringLiteral("/links"), QStringLiteral(
        "<html><body style='margin:0'>"
        "<a target='_blank' href='/wanted?from=link' style='display:block;height:100px'>link</a>"
        "<button style='display:block;width:300px;height:100px' onclick='window.open(\"tel:10086\")'>call</button>"
        "<a target='_blank' href='/blocked' style='display:block;height:100px'>refused</a>"
        "</body></html>"));
    server.addPage(QStringLiteral("/wanted"), QStringLiteral("<html><body>wanted</body></html>"));
    server.addPage(QStringLiteral("/blocked"), QStringLiteral("<html><body>blocked</body></html>"));
    WebView view(configuration(QStringLiteral("LinksPage")));
    RecordingDelegate delegate;
    view.setNavigationDelegate(&delegate);
    view.resize(375, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/links"))));
    ASSERT_TRUE(webtest::waitForPaint(view));
    const qsizetype windows = QApplication::topLevelWidgets().size();
    // Keeps only the actions meant for a new window; the page's own load is not among them.
    const auto newWindows = [&] {
        QList<NavigationAction> asked;
        std::copy_if(delegate.actions.begin(), delegate.actions.end(), std::back_inserter(asked),
                     [](const NavigationAction &action) { return action.targetsNewWindow; });
        return asked;
    };

    const struct
    {
        int y;
        QUrl url;
    } clicks[] = {
        {50, server.url(QStringLiteral("/wanted?from=link"))},
        {150, QUrl(QStringLiteral("tel:10086"))},
        {250, server.url(QStringLiteral("/blocked"))},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(clicks)); ++i) {
        SCOPED_TRACE(clicks[i].url.toString().toStdString());
        QTest::mouseClick(view.contentWidget(), Qt::LeftButton, {}, QPoint(50, clicks[i].y));
        // Each click must add exactly one new-window action before the next click.
        ASSERT_TRUE(testsupport::waitUntil([&] { return newWindows().size() == i + 1; }, webtest::kEngineTimeoutMs));
        const NavigationAction asked = newWindows().last();
        EXPECT_EQ(asked.url, clicks[i].url);
        EXPECT_EQ(asked.navigationType, NavigationType::LinkActivated);
        // The button's window.open is reported the same way as the links: a main-frame link
        // activation.
        EXPECT_TRUE(asked.isMainFrame);
    }
    // The body text is unchanged and the URL below is still /links: neither the allowed /wanted
    // nor the cancelled /blocked replaced the page.
    EXPECT_EQ(evaluate(view, QStringLiteral("document.body.textContent")).toString(), QStringLiteral("linkcallrefused"));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(view.url(), server.url(QStringLiteral("/links")));
    // Every action but one targeted a new window; the one left is the load of /links.
    EXPECT_EQ(delegate.actions.size() - newWindows().size(), 1) << "only the page's own load";
}

// A page's dialogs are answered as if dismissed, at once and without a window: nothing outside
// the screen can hold up the page's script.
TEST_F(WebViewTest, PageDialogsAreAnsweredWithoutShowingThem)
{
    server.addPage(QStringLiteral("/dialogs"), QStringLiteral("<html><body>dialogs</body></html>"));
    WebView view(configuration(QStringLiteral("DialogPage")));
    view.resize(375, 600);
    view.show();
    ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/dialogs"))));
    testsupport::ShownDialogs dialogs;
    testsupport::LogLines log;

    // The probe's answers read as dismissed dialogs: null, false and null. Run twice, it gives the
    // same answers, yet the log holds the "answered without showing it" line only once.
    EXPECT_EQ(evaluate(view, pageprobe::dialogAnswers).toString(), QStringLiteral("[null,false,null]"));
    EXPECT_EQ(evaluate(view, pageprobe::dialogAnswers).toString(), QStringLiteral("[null,false,null]"));
    EXPECT_TRUE(dialogs.titles.isEmpty()) << dialogs.titles.join(u'\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("answered without showing it")), 1) << log.text().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("note")));
}

// Media wait for a gesture unless the configuration lets them play at once.
TEST_F(WebViewTest, MediaPlayWithoutAGestureOnlyWhenConfigured)
{
    server.addPage(QStringLiteral("/media"), QStringLiteral("<html><body>media</body></html>"));
    const struct
    {
        bool requiresUserAction;
        QString outcome;
    } cases[] = {
        {true, QStringLiteral("NotAllowedError")},
        {false, QStringLiteral("played")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requiresUserAction);
        // A fresh view per case, so each configuration is in effect from the view's first load.
        WebViewConfiguration config = configuration(QStringLiteral("MediaPage"));
        config.mediaPlaybackRequiresUserAction = c.requiresUserAction;
        WebView view(config);
        ASSERT_TRUE(loadAndWait(view, server.url(QStringLiteral("/media"))));
        evaluate(view, pageprobe::playAudio);
        // Polled until the probe reports an outcome, which the next line then reads.
        ASSERT_TRUE(testsupport::waitUntil([&] { return evaluate(view, pageprobe::playedYet).toBool(); },
                                           webtest::kEngineTimeoutMs));
        EXPECT_EQ(evaluate(view, pageprobe::played).toString().toStdString(), c.outcome.toStdString());
    }
}
