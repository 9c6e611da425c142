// The web home's page hosting: cookies and login hand-over, the start page, navigation, pushed
// pages and sign-out.
#include "WebHomeFixture.h"

#include "app/ui/UIColorExtension.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestHooks.h"
#include "platform/net/CookieStore.h"
#include "platform/web/WebCookieStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QNetworkCookie>
#include "platform/web/WebPage.h"

#include <QWebEngineSettings>

using platform::CookieStore;
using platform::UserDefaults;
using webapptest::evaluate;

namespace {

// Builds a cookie for the test server's host with path "/" and thirty days of life, so it is
// persistent and sent with every page the site serves.
QNetworkCookie cookie(const QByteArray &name, const QByteArray &value)
{
    QNetworkCookie made(name, value);
    made.setDomain(QStringLiteral("127.0.0.1"));
    made.setPath(QStringLiteral("/"));
    made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    return made;
}

// The form one entry of the saved cookie copy takes: the property map CookieStore::properties
// gives for that cookie.
QVariantMap saved(const QByteArray &name, const QByteArray &value)
{
    return CookieStore::properties(cookie(name, value));
}

// Renders cookies as "name=value" texts in the given order, so whole stores can be compared;
// cookies za=1 and tza=2 give {"za=1", "tza=2"}.
QStringList namesAndValues(const QList<QNetworkCookie> &cookies)
{
    QStringList shown;
    for (const QNetworkCookie &c : cookies)
        shown.append(QString::fromUtf8(c.name() + '=' + c.value()));
    return shown;
}

// The page's own store answers through a callback, so this waits until it has run; if it never
// runs within the engine timeout the list comes back empty.
QStringList pageCookies(platform::WebView *web)
{
    QStringList shown;
    bool done = false;
    web->cookieStore()->getAllCookies([&](const QList<QNetworkCookie> &cookies) {
        shown = namesAndValues(cookies);
        done = true;
    });
    webapptest::waitFor([&] { return done; });
    return shown;
}

// QDesktopServices::setUrlHandler calls the slot by its name "open", so the slot must keep that
// name; every address handed over is kept in arrival order.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

// Pushes reach the home as notifications on the default centre, posted here under the given name
// with the given object.
void postPush(const QString &name, const QVariant &object)
{
    platform::NotificationCenter::defaultCenter()->post(name, object);
}

} // namespace

// The portal cookies come back from the saved copy only when the shared store has neither.
TEST(WebHomeCookies, RestoresThePortalCookiesOnlyWhenTheStoreHasNeither)
{
    // One row: the cookies the shared store holds first, the copy the sign-in left, and the
    // store's contents expected after configCookies.
    struct Case
    {
        const char *name;
        QList<QNetworkCookie> inStore;
        QVariant savedCopy;
        QStringList expected;
    };
    // In "za present" only za=old is left: a single portal cookie already in the store stops the
    // restore, so tza=2 from the copy is not added. In "bad entries skipped" a plain text and a
    // map with only a name are dropped while the full tza entry is restored.
    const Case cases[] = {
        {"empty store", {}, QVariantList{saved("za", "1"), saved("tza", "2")}, {"za=1", "tza=2"}},
        {"za present", {cookie("za", "old")}, QVariantList{saved("za", "1"), saved("tza", "2")}, {"za=old"}},
        {"tza present", {cookie("tza", "old")}, QVariantList{saved("za", "1")}, {"tza=old"}},
        {"bad entries skipped", {}, QVariantList{QStringLiteral("za=1"), QVariantMap{{"Name", "za"}}, saved("tza", "2")},
         {"tza=2"}},
        {"copy is not a list", {}, QStringLiteral("za=1"), {}},
        {"no copy", {cookie("other", "x")}, QVariant(), {"other=x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shared store outlives each row, so it is emptied first and a row sees only its own
        // inStore cookies.
        for (const QNetworkCookie &old : CookieStore::shared()->cookies())
            CookieStore::shared()->deleteCookie(old);
        for (const QNetworkCookie &present : c.inStore)
            CookieStore::shared()->setCookie(present);
        // An invalid QVariant removes the copy, which gives the "no copy" row.
        storeCookieCopy(c.savedCopy);

        // This home is never shown: configCookies is called directly, so only the restore runs and
        // no page is loaded.
        PHomeViewController home;
        home.configCookies();

        EXPECT_EQ(namesAndValues(CookieStore::shared()->cookies()), c.expected);
    }
}

// Restoring happens while the home is shown, so the copy is written first; the shared store is
// checked at once, but the page's own store gets its copy later and is polled.
TEST_F(WebHomeTest, StartPageGetsTheRestoredCookiesInThePagesOwnStore)
{
    storeCookieCopy(QVariantList{saved("za", "za-value"), saved("tza", "tza-value")});
    showHome();

    EXPECT_EQ(namesAndValues(CookieStore::shared()->cookies()), QStringList({"za=za-value", "tza=tza-value"}));
    ASSERT_TRUE(webapptest::waitFor([&] {
        const QStringList shown = pageCookies(web());
        return shown.contains("za=za-value") && shown.contains("tza=tza-value");
    }));

    // Every later sign-in reloads the start page, which then carries the cookies.
    const int loads = site.requestsFor("/site/home.html");
    // The mark makes waitForPage pass only on the reload that the sign-in starts, not on the start
    // page already showing.
    markCurrentPage();
    LoginModel::sharedInstance()->setIsLogin(true);
    ASSERT_TRUE(waitForPage("home"));
    // A higher request count proves a new request reached the server, so the Cookie header read
    // next belongs to the reload.
    ASSERT_GT(site.requestsFor("/site/home.html"), loads);
    const QByteArray sent = site.lastRequestFor("/site/home.html")->header("Cookie");
    EXPECT_TRUE(sent.contains("za=za-value")) << sent.constData();
    EXPECT_TRUE(sent.contains("tza=tza-value")) << sent.constData();
}

// The page's store holds the login cookies while the home runs; once the engine has written
// everything it keeps, none of its files holds them.
TEST_F(WebHomeTest, PortalCookiesStayOutOfTheEnginesFiles)
{
    // The two values share the text "secret-471", so one search for it below finds either value in
    // any file.
    storeCookieCopy(QVariantList{saved("za", "za-secret-4711"), saved("tza", "tza-secret-4712")});
    showHome();
    ASSERT_TRUE(webapptest::waitFor([&] { return pageCookies(web()).contains("tza=tza-secret-4712"); }));

    // The home is taken down here, not in TearDown, so the engine can write its files before they
    // are read; home is set to null so TearDown's delete does nothing.
    window->setRootViewController(nullptr);
    delete home;
    home = nullptr;
    platform::TestHooks::resetAll();   // releases the engine profiles

    const QString engineFiles = platform::AppContainer::home() + QStringLiteral("/Library/WebKit");
    int files = 0;
    for (QDirIterator it(engineFiles, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        // The engine may still drop a temporary file of its cache while the folder is read.
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be opened must have vanished in the meantime; one that still
            // exists but cannot be read fails the case.
            ASSERT_FALSE(file.exists()) << file.fileName().toStdString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        ++files;
        EXPECT_FALSE(bytes.contains("secret-471")) << file.fileName().toStdString();
        // In any file whose name contains "Cookies", even the cookie name "tza" must be absent,
        // not only its value.
        if (file.fileName().contains("Cookies")) {
            EXPECT_FALSE(bytes.contains("tza")) << file.fileName().toStdString();
        }
    }
    // Without at least one file read, the scan above would pass while proving nothing.
    EXPECT_GT(files, 0);
}

TEST_F(WebHomeTest, StartPageLoadSetsTheJumpEntryInThePagesLocalStorage)
{
    showHome();
    // A later sign-in reloads the start page; the mark ensures the storage read below happens on
    // that reload.
    markCurrentPage();
    LoginModel::sharedInstance()->setIsLogin(true);
    ASSERT_TRUE(waitForPage("home"));

    EXPECT_EQ(evaluate(web(), "window.localStorage.getItem('app-jump-url')").toString(), "/mine");
}

// The entry is in the start page's storage when its own scripts run, from the first load on;
// only start-page loads set it, and no page shows a script error for it.
TEST_F(WebHomeTest, TheJumpEntryIsThereWhenTheStartPagesScriptsRun)
{
    // The page's inline script runs while the page is parsed: it records the entry and then
    // removes it, so a value seen on a later load must have been written again before that load's
    // scripts ran.
    site.addPage(QStringLiteral("/site/home.html"),
                 webapptest::bridgePage(QStringLiteral("home"),
                                        QStringLiteral("<script>window.entryAtParse = localStorage.getItem('app-jump-url');"
                                                       " localStorage.removeItem('app-jump-url');</script>")));
    // Log lines are collected from here on, so the console-error check at the end covers every
    // load of this case.
    webapptest::LogLines log;
    showHome();
    EXPECT_EQ(evaluate(web(), "window.entryAtParse").toString(), "/mine") << "on the first load";

    // This load goes straight to the view rather than through a sign-in; since the start page's
    // script removed the entry, a null here shows that this load wrote none.
    web()->load(QUrl(site.url(QStringLiteral("/site/other.html"))));
    ASSERT_TRUE(waitForPage("other"));
    EXPECT_TRUE(evaluate(web(), "localStorage.getItem('app-jump-url') === null").toBool()) << "another page sets nothing";

    markCurrentPage();
    LoginModel::sharedInstance()->setIsLogin(true);
    ASSERT_TRUE(waitForPage("home"));
    EXPECT_EQ(evaluate(web(), "window.entryAtParse").toString(), "/mine") << "a later sign-in sets it again";
    EXPECT_FALSE(log.contains(QStringLiteral("Page console (error)"))) << log.text().toStdString();
}

TEST_F(WebHomeTest, PagesAreShownWithTheApplicationNameAndWithoutSelection)
{
    showHome();
    // The User-Agent is read from the server's record of the start page's request, where its
    // ending must be the program's own suffix.
    EXPECT_TRUE(site.lastRequestFor("/site/home.html")->header("User-Agent").endsWith(" KOVA-IOS iphone"));
    ASSERT_TRUE(webapptest::waitForScript(web(), "document.documentElement.style.webkitUserSelect === 'none'"));
}

TEST_F(WebHomeTest, SupportChatAndPhoneLinksAreHandedToTheDesktopAndStillNavigate)
{
    platform::Application *application = platform::Application::shared();
    // Registering both schemes lets the application take them;
    // LinksThatNoApplicationTakesOpenNothing checks the case where neither is registered.
    application->registerURLScheme("mqq");
    application->registerURLScheme("telprompt");
    showHome();

    // The trailing "true" makes the script's value a plain boolean rather than the assigned
    // address.
    evaluate(web(), QStringLiteral("location.href = '%1?from=mqq'; true").arg(site.url("/site/other.html")));
    ASSERT_TRUE(waitForPage("other"));
    // A page address carrying from=mqq does both: the page "other" is shown, and the support chat
    // address goes to the application.
    EXPECT_TRUE(application->openedURLs().contains(PHomeViewController::supportChatURL()));

    // A tapped phone link: the engine asks about addresses of other programs only after a tap,
    // which the policy switch stands in for here; the desktop's own handling is recorded.
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler("tel", &desktop, "open");
    web()->page()->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    evaluate(web(), "location.href = 'tel:10086'; true");
    // The home hands telprompt:10086 to the application, while the engine still passes tel:10086
    // on to the desktop handler recorded next.
    EXPECT_TRUE(webapptest::waitFor([&] { return application->openedURLs().contains(QUrl("telprompt:10086")); }));
    EXPECT_TRUE(webapptest::waitFor([&] { return desktop.opened.contains(QUrl("tel:10086")); }));
    // The handler points at a local recorder, so it is removed before that recorder goes out of
    // scope.
    QDesktopServices::unsetUrlHandler("tel");
}

// A link to another window, or window.open in a click's handler, goes through the same policy:
// the support chat and the phone prompt open, and the home shows no other window or page.
TEST_F(WebHomeTest, NewWindowLinksGoThroughTheSameLinkPolicy)
{
    platform::Application *application = platform::Application::shared();
    application->registerURLScheme("mqq");
    application->registerURLScheme("telprompt");
    site.addPage("/site/links.html",
                 webapptest::bridgePage("links",
                                        "<a target='_blank' href='tel:10086' style='display:block;height:100px'>call</a>"
                                        "<button style='display:block;width:300px;height:100px'"
                                        " onclick='window.open(\"/site/other.html?from=mqq\")'>chat</button>"));
    showHome();
    evaluate(web(), QStringLiteral("location.href = '%1'; true").arg(site.url("/site/links.html")));
    ASSERT_TRUE(waitForPage("links"));
    ASSERT_TRUE(webapptest::waitForPaint(web()));
    // Counting top-level widgets before the clicks lets the end of the case show that no new
    // window appeared.
    const qsizetype windows = QApplication::topLevelWidgets().size();

    // Going by the inline styles, (50, 50) falls inside the 100-pixel-high link, and (50, 150)
    // falls on the button placed below it.
    QTest::mouseClick(web()->contentWidget(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(webapptest::waitFor([&] { return application->openedURLs().contains(QUrl("telprompt:10086")); }));
    QTest::mouseClick(web()->contentWidget(), Qt::LeftButton, {}, QPoint(50, 150));
    EXPECT_TRUE(webapptest::waitFor([&] { return application->openedURLs().contains(PHomeViewController::supportChatURL()); }));

    // The page stays on links.html and other.html is never requested, so window.open's address
    // went only to the application.
    EXPECT_EQ(web()->url(), QUrl(site.url("/site/links.html")));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(site.requestsFor("/site/other.html"), 0);
}

TEST_F(WebHomeTest, LinksThatNoApplicationTakesOpenNothing)
{
    showHome();
    evaluate(web(), QStringLiteral("location.href = '%1?from=mqq'; true").arg(site.url("/site/other.html")));
    ASSERT_TRUE(waitForPage("other"));
    // "mqq" and "telprompt" are not registered here.
    const platform::NavigationAction phone{QUrl("tel:10086")};
    // The policy is asked directly, without navigating: with neither scheme registered, tel:10086
    // is allowed and nothing is handed to the application.
    EXPECT_EQ(home->decidePolicyForNavigationAction(web(), phone), platform::NavigationActionPolicy::Allow);
    EXPECT_TRUE(platform::Application::shared()->openedURLs().isEmpty());
}

TEST_F(WebHomeTest, PushTheUserOpenedShowsItsPageAtOnce)
{
    showHome();
    const QString pushed = site.url("/site/pushed.html");
    // The push the user opened ("back..." name) loads its page with no question first.
    postPush("backGeTuiPushLoadNewWeb", QVariantMap{{"payload", pushed}});
    EXPECT_TRUE(shownAlerts().isEmpty());
    ASSERT_TRUE(waitForPage("pushed"));
    EXPECT_EQ(home->url(), QUrl(pushed));
}

TEST_F(WebHomeTest, PushesWithoutAWebAddressAreIgnored)
{
    showHome();
    // None of these gives a usable web address: no object, no payload, an empty text, a number, a
    // nested map, file and javascript addresses, and an object that is not a map.
    const QVariant objects[] = {
        QVariant(),
        QVariantMap{},
        QVariantMap{{"payload", ""}},
        QVariantMap{{"payload", 12}},
        QVariantMap{{"payload", QVariantMap{{"url", site.url("/site/pushed.html")}}}},
        QVariantMap{{"payload", "file:///etc/hosts"}},
        QVariantMap{{"payload", "javascript:alert(1)"}},
        QStringLiteral("not a dictionary"),
    };
    for (const char *name : {"GeTuiPushLoadNewWeb", "backGeTuiPushLoadNewWeb"}) {
        for (const QVariant &object : objects) {
            // The trace names the notification and its object as JSON, so a failing row can be
            // told apart.
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, QString::fromUtf8(QJsonDocument::fromVariant(object).toJson())).toStdString());
            postPush(name, object);
            EXPECT_TRUE(shownAlerts().isEmpty());
            // home->url() stays empty for every row, just as it was after showHome.
            EXPECT_TRUE(home->url().isEmpty());
        }
    }
    EXPECT_EQ(site.requestsFor("/site/pushed.html"), 0);
}

// A burst of pushes in front asks one question, which opens the newest push's page; once it is
// answered the next push asks again, and a sign-out takes the question away.
TEST_F(WebHomeTest, PushesInTheForegroundAskOnceAndOpenTheNewestPushedPage)
{
    showHome();
    // Fifty-one pushes in a row: other.html?n=0 up to n=49, and then pushed.html, which is the
    // newest.
    for (int push = 0; push < 50; ++push)
        postPush("GeTuiPushLoadNewWeb", QVariantMap{{"payload", site.url(QStringLiteral("/site/other.html?n=%1").arg(push))}});
    postPush("GeTuiPushLoadNewWeb", QVariantMap{{"payload", site.url("/site/pushed.html")}});

    QList<platform::AlertView *> alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->title(), "提醒");
    EXPECT_EQ(alerts.first()->message(), "您收到一条消息，是否点击查看？");
    EXPECT_EQ(alerts.first()->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alerts.first()->buttonTitleAtIndex(1), "确定");

    // "取消" leaves the page; the next push asks again.
    alerts.first()->clickButtonAtIndex(0);
    EXPECT_TRUE(shownAlerts().isEmpty());
    EXPECT_EQ(web()->title(), "home");
    postPush("GeTuiPushLoadNewWeb", QVariantMap{{"payload", site.url("/site/other.html")}});
    postPush("GeTuiPushLoadNewWeb", QVariantMap{{"payload", site.url("/site/pushed.html")}});
    alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1);
    alerts.first()->clickButtonAtIndex(1);
    ASSERT_TRUE(waitForPage("pushed"));
    // other.html was never requested, across both the burst and the question that was turned down,
    // so only the newest push's page was loaded.
    EXPECT_EQ(site.requestsFor("/site/other.html"), 0);
    EXPECT_TRUE(shownAlerts().isEmpty());

    postPush("GeTuiPushLoadNewWeb", QVariantMap{{"payload", site.url("/site/other.html")}});
    ASSERT_EQ(shownAlerts().size(), 1);
    // The sign-out removes the open question without loading the page it was about.
    LoginModel::sharedInstance()->logout();
    EXPECT_TRUE(shownAlerts().isEmpty()) << "the question goes with the sign-out";
    EXPECT_EQ(site.requestsFor("/site/other.html"), 0);
}

TEST_F(WebHomeTest, TheStatusStripIsClearUntilAPageSendsAColour)
{
    showHome();
    // Alpha 0 means a clear strip; its 375 by 88 frame is the one the layout table gives for a 375
    // by 812 screen.
    EXPECT_EQ(home->statusBar()->backgroundColor().alpha(), 0);
    EXPECT_EQ(home->statusBar()->frame(), QRectF(0, 0, 375, 88));
    EXPECT_EQ(home->view()->backgroundColor(), colorWithHexString("#f7f7f7"));
}

TEST(WebHomeLayout, StripAndPageFollowTheKeyWindowsShape)
{
    struct Case
    {
        QSizeF screen;
        QRectF strip;
        double webTop;
    };
    // In each row the strip is 44 taller than the page content's top: 88 against 44 on the taller
    // screens, 64 against 20 on the 667 screen.
    const Case cases[] = {
        {{375, 812}, {0, 0, 375, 88}, 44},
        {{414, 896}, {0, 0, 414, 88}, 44},
        {{375, 667}, {0, 0, 375, 64}, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen.height());
        // The screen shape is set before this row's window and home are made.
        platform::Configuration::instance().setValue(
            "screen", QVariantMap{{"width", c.screen.width()}, {"height", c.screen.height()}, {"scale", 3}});
        platform::Window shaped;
        shaped.makeKeyAndVisible();
        PHomeViewController page;
        shaped.setRootViewController(&page);
        shaped.layoutIfNeeded();
        EXPECT_EQ(page.statusBar()->frame(), c.strip);
        // The measured top belongs to the web view's parent, which must be a platform::View.
        const platform::View *content = qobject_cast<platform::View *>(page.webView()->parentWidget());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->frame().top(), c.webTop);
        // page is destroyed before shaped, so it is detached first and the window never holds a
        // destroyed root.
        shaped.setRootViewController(nullptr);
    }
}

#include "WebHomePageTest.moc"
