// The in-app page and the mini-program style page, presented over a plain root screen.
#include "WebPageFixture.h"

#include "app/ui/UIColorExtension.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/web/WebCookieStore.h"

using webapptest::evaluate;
using webapptest::waitFor;

namespace {

// Reads the page's cookie names from the web view's own store. The store answers asynchronously,
// so the call spins the event loop until the callback has filled the list. The callback captures
// locals by reference, so this has to wait here and cannot return early.
QStringList pageCookieNames(platform::WebView *web)
{
    QStringList names;
    bool done = false;
    web->cookieStore()->getAllCookies([&](const QList<QNetworkCookie> &cookies) {
        for (const QNetworkCookie &c : cookies)
            names.append(QString::fromUtf8(c.name()));
        done = true;
    });
    waitFor([&] { return done; });
    return names;
}

void shareCookie(const QByteArray &name)
{
    QNetworkCookie cookie(name, "value");
    cookie.setDomain("127.0.0.1");
    cookie.setPath("/");
    platform::CookieStore::shared()->setCookie(cookie);
}

// Base fixture: a key window whose root is a plain controller that the pages under test are
// presented over. Members are destroyed in reverse order, so root goes before window.
class PresentedPageTest : public ::testing::Test
{
protected:
    // Besides a plain page, two pages have a space and non-ASCII characters in their paths, to
    // check how the address is escaped. The window is made key before it gets its root.
    void SetUp() override
    {
        site.addPage("/site/agreement.html", webapptest::bridgePage("agreement"));
        site.addPage("/site/a page.html", webapptest::bridgePage("blank escaped"));
        site.addPage("/site/协议.html", webapptest::bridgePage("utf-8 escaped"));
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
    }

    // A test that failed midway can leave a screen up. It is dismissed without animation, and the
    // manual clock is advanced so the dismissal completes. The root is then detached so the window
    // holds no pointer to the member destroyed before it.
    void TearDown() override
    {
        if (root.presentedViewController()) {
            root.dismiss(false);
            platform::Clock::advance(1);
        }
        window.setRootViewController(nullptr);
    }

    // Dismissals are animated on the manual clock. Advancing it by one second lets the animation
    // finish before polling for the presented slot to empty.
    bool waitForDismissal()
    {
        platform::Clock::advance(1);
        return waitFor([&] { return root.presentedViewController() == nullptr; });
    }

    webapptest::SchoolSite site;
    platform::Window window;
    platform::ViewController root;
};

// ---- the in-app page ----

class InAppPageTest : public PresentedPageTest
{
protected:
    // Shown the way the sign-in and consent screens show it.
    QXOutLinkViewController *open(const QString &title, const QString &html, const QString &url)
    {
        // The page is configured before it is wrapped in a navigation controller and presented.
        // loadViewIfNeeded then forces the web view to exist, so callers can read it straight
        // away.
        auto *page = new QXOutLinkViewController;
        page->setScrollEnabled(true);
        page->setTitleStr(title);
        page->setHtmlStr(html);
        page->setUrlStr(url);
        auto *navigation = new platform::NavigationController(page);
        root.present(navigation, false);
        page->loadViewIfNeeded();
        return page;
    }
};

TEST_F(InAppPageTest, ShowsAnHtmlTextUnderItsTitleAndBackButton)
{
    // Waiting for the document title "text" proves that the HTML string itself was rendered. The
    // navigation item keeps the title passed in, not the document's title.
    QXOutLinkViewController *page = open("用户协议", "<html><head><title>text</title></head><body>协议</body></html>", QString());
    ASSERT_TRUE(webapptest::waitForTitle(page->webView(), "text"));

    EXPECT_EQ(page->navigationItem()->title(), "用户协议");
    platform::NavigationBar *bar = page->navigationController()->navigationBar();
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, QColor(Qt::white));
    // The back control is a custom-view button in the left slot, 40 by 44. Its image is pulled 26
    // points to the left.
    auto *back = qobject_cast<platform::Button *>(page->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size(), QSizeF(40, 44));
    EXPECT_FALSE(back->image().isNull());
    EXPECT_EQ(back->imageEdgeInsets(), (platform::EdgeInsets{0, -26, 0, 0}));
    // Scrolling follows setScrollEnabled(true) from open(), while bouncing stays off.
    EXPECT_TRUE(page->webView()->isScrollEnabled());
    EXPECT_FALSE(page->webView()->bounces());

    back->tap();
    EXPECT_TRUE(waitForDismissal());
}

TEST_F(InAppPageTest, TitleDefaultsWhenEmpty)
{
    // Both a null string and an empty literal count as empty and fall back to the same default
    // title.
    for (const QString &title : {QString(), QStringLiteral("")}) {
        QXOutLinkViewController *page = open(title, "<p>x</p>", QString());
        EXPECT_EQ(page->navigationItem()->title(), "测试标题");
        // Each round must be fully dismissed before the next present, since root can show only one
        // screen at a time.
        page->backItemClicked();
        ASSERT_TRUE(waitForDismissal());
    }
}

TEST_F(InAppPageTest, HtmlTextWinsOverTheAddress)
{
    // When both an HTML string and an address are set, only the string is shown. The site records
    // no request at all for the address.
    QXOutLinkViewController *page = open("t", "<title>html</title>", site.url("/site/agreement.html"));
    ASSERT_TRUE(webapptest::waitForTitle(page->webView(), "html"));
    EXPECT_EQ(site.requestsFor("/site/agreement.html"), 0);
}

TEST_F(InAppPageTest, AddressIsLoadedEscapedWithTheSharedCookies)
{
    // The cookie is set once, before any page opens, so both loads should carry it.
    shareCookie("za");
    const std::pair<QString, QString> cases[] = {
        {"/site/a page.html", "blank escaped"},
        {"/site/协议.html", "utf-8 escaped"},
    };
    for (const auto &[path, title] : cases) {
        SCOPED_TRACE(title.toStdString());
        QXOutLinkViewController *page = open("协议", QString(), site.url(path));
        ASSERT_TRUE(webapptest::waitForTitle(page->webView(), title));
        EXPECT_EQ(site.requestsFor(path), 1);
        // The fully encoded URL shows the path escaped. The space becomes %20, and the non-ASCII
        // name appears as the UTF-8 percent-escapes of its first character.
        EXPECT_TRUE(page->webView()->url().toString(QUrl::FullyEncoded).contains(path == "/site/a page.html" ? "a%20page" : "%E5%8D%8F"));
        // Each request's User-Agent ends with the app's own suffix.
        EXPECT_TRUE(site.lastRequestFor(path)->header("User-Agent").endsWith(" KOVA-IOS iphone"));
        EXPECT_TRUE(pageCookieNames(page->webView()).contains("za"));
        page->backItemClicked();
        ASSERT_TRUE(waitForDismissal());
    }
}

// The jump entry goes into the loaded page's own storage before its scripts run; an HTML text has
// no storage of its own and gets none. Neither shows a script error on the way.
TEST_F(InAppPageTest, TheJumpEntryIsInTheLoadedPagesStorageWithoutAScriptError)
{
    // The inline script runs while the page is parsed. It captures the storage entry at that
    // moment, which shows the entry was written before any page script ran.
    site.addPage("/site/reads-entry.html",
                 webapptest::bridgePage("reads entry",
                                        "<script>window.entryAtParse = localStorage.getItem('app-jump-url');</script>"));
    // The log capture starts before the first page opens, so the console-error check below covers
    // both the address load and the HTML string.
    webapptest::LogLines log;
    QXOutLinkViewController *page = open("协议", QString(), site.url("/site/reads-entry.html"));
    ASSERT_TRUE(webapptest::waitForTitle(page->webView(), "reads entry"));
    EXPECT_EQ(evaluate(page->webView(), "window.entryAtParse").toString(), "/mine");
    page->backItemClicked();
    ASSERT_TRUE(waitForDismissal());

    // The second page shows an HTML string, which has no storage of its own; it must load without
    // a console error.
    page = open("用户协议", "<title>text</title>", QString());
    ASSERT_TRUE(webapptest::waitForTitle(page->webView(), "text"));
    const QStringList errors = log.lines.filter(QStringLiteral("Page console (error)"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(InAppPageTest, ScrollingStaysOffUnlessAsked)
{
    // Built without setScrollEnabled, so the web view keeps scrolling off by default.
    auto *page = new QXOutLinkViewController;
    page->setHtmlStr("<p>x</p>");
    root.present(new platform::NavigationController(page), false);
    page->loadViewIfNeeded();
    EXPECT_FALSE(page->webView()->isScrollEnabled());
}

// ---- the mini-program style page ----

class MiniProgramPageTest : public PresentedPageTest
{
protected:
    // The page is presented full screen and on its own, without a navigation controller. The
    // window is laid out so the frames of the bar, status area and capsule are final before the
    // test reads them.
    OLMiniProgramStyleViewController *open(const QString &url, const QString &naviColor = QString())
    {
        auto *page = new OLMiniProgramStyleViewController;
        page->setUrlStr(url);
        page->setTitleStr("课外活动");
        page->setNaviColor(naviColor);
        page->setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
        root.present(page, false);
        page->loadViewIfNeeded();
        window.layoutIfNeeded();
        return page;
    }
};

// Each case sets the screen's points and scale, then builds its own window and page on the stack.
// Width 390 with bar 88, for example, puts the capsule at (292, 49), sized 88 by 32.
TEST(MiniProgramBar, HeightFollowsTheScreensDisplayModeAndStatusAreaTheKeyWindow)
{
    struct Case
    {
        double width, height, scale;
        double bar, status;
    };
    const Case cases[] = {
        {390, 844, 3, 88, 20},  // 1170 x 2532
        {393, 852, 3, 103, 20}, // 1179 x 2556
        {430, 932, 3, 103, 20}, // 1290 x 2796
        {375, 667, 2, 64, 20},  // 750 x 1334
        {375, 812, 3, 88, 44},  // 1125 x 2436
        {414, 896, 2, 88, 44},  // 828 x 1792
    };
    for (const Case &c : cases) {
        // The trace shows the pixel height, such as 2532 for 844 points at scale 3.
        SCOPED_TRACE(c.height * c.scale);
        platform::Configuration::instance().setValue(
            "screen", QVariantMap{{"width", c.width}, {"height", c.height}, {"scale", c.scale}});
        platform::Window window;
        window.makeKeyAndVisible();
        OLMiniProgramStyleViewController page;
        // Without a title set, the label stays empty while the bar, status area and capsule are
        // sized from the screen.
        window.setRootViewController(&page);
        window.layoutIfNeeded();
        EXPECT_EQ(OLMiniProgramStyleViewController::naviBarHeight(), c.bar);
        EXPECT_EQ(page.naviBar()->frame(), QRectF(0, 0, c.width, c.bar));
        EXPECT_EQ(page.statusBar()->frame(), QRectF(0, 0, c.width, c.status));
        EXPECT_EQ(page.capsule()->frame(), QRectF(c.width - 98, c.bar - 39, 88, 32));
        EXPECT_EQ(page.titleLabel()->text(), QString());
        // The root is detached before the page, declared after the window, is destroyed at the end
        // of the iteration.
        window.setRootViewController(nullptr);
    }
}

TEST_F(MiniProgramPageTest, BarTakesTheGivenColourAndTheTitle)
{
    // A null colour picks the default green, "#000000" gives black, and an empty or unparseable
    // string leaves the bar transparent. In every case the status area starts transparent.
    const std::pair<QString, QColor> cases[] = {
        {QString(), colorWithHexString("#3dd187")},
        {"#000000", Qt::black},
        {"", QColor(Qt::transparent)},
        {"not a colour", QColor(Qt::transparent)},
    };
    for (const auto &[naviColor, expected] : cases) {
        SCOPED_TRACE(naviColor.toStdString());
        OLMiniProgramStyleViewController *page = open(QString(), naviColor);
        EXPECT_EQ(page->naviBar()->backgroundColor().rgba(), expected.rgba());
        EXPECT_EQ(page->titleLabel()->text(), "课外活动");
        EXPECT_EQ(page->statusBar()->backgroundColor().alpha(), 0);
        page->backItemClicked();
        ASSERT_TRUE(waitForDismissal());
    }
}

// The page's own bridge answers any page it shows: here one of another host.
TEST_F(MiniProgramPageTest, PageColoursTheStatusAreaAndClosesTheScreen)
{
    // foreignUrl serves the page from another host. Waiting for bridgeReady makes sure the page's
    // bridge can receive calls before they are sent.
    OLMiniProgramStyleViewController *page = open(site.foreignUrl("/site/agreement.html"));
    ASSERT_TRUE(webapptest::waitForScript(page->webView(), "window.bridgeReady === true"));
    const QColor bar = page->naviBar()->backgroundColor();

    // changeStatusColor recolours only the status area; the bar keeps the colour it had.
    webapptest::callNative(page->webView(), "changeStatusColor", R"({"color":"#000000"})", false);
    ASSERT_TRUE(waitFor([&] { return page->statusBar()->backgroundColor() == QColor(Qt::black); }));
    EXPECT_EQ(page->naviBar()->backgroundColor(), bar);

    webapptest::callNative(page->webView(), "closeOutLinkPage", "{}", false);
    // Each poll advances the manual clock by half a second, so the animated dismissal started by
    // closeOutLinkPage can complete.
    ASSERT_TRUE(waitFor([&] {
        platform::Clock::advance(0.5);
        return root.presentedViewController() == nullptr;
    }));
}

TEST_F(MiniProgramPageTest, OpensOnlyWebAddresses)
{
    // Every address here uses a scheme other than http or https, and each must be refused with a
    // log line.
    for (const char *address : {"file:///etc/hostname", "javascript:document.title='x'", "data:text/html,<p>x</p>",
                                "ftp://127.0.0.1/x", "weixin://app"}) {
        SCOPED_TRACE(address);
        webapptest::LogLines log;
        OLMiniProgramStyleViewController *page = open(QString::fromLatin1(address));
        EXPECT_TRUE(log.contains("only http and https")) << log.text().toStdString();
        // Processing events gives any queued load a chance to start, so the empty URL check means
        // the load was really never started.
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->webView()->url().isEmpty()) << page->webView()->url().toString().toStdString();
        page->backItemClicked();
        ASSERT_TRUE(waitForDismissal());
    }
}

TEST_F(MiniProgramPageTest, CloseButtonClosesTheScreen)
{
    OLMiniProgramStyleViewController *page = open(QString());
    page->closeButton()->tap();
    EXPECT_TRUE(waitForDismissal());
}

TEST_F(MiniProgramPageTest, MenuReloadsTheShownPage)
{
    shareCookie("za");
    // The system version shows up in the User-Agent with underscores, so "15.4" becomes "15_4".
    platform::Configuration::instance().setValue("systemVersion", "15.4");
    OLMiniProgramStyleViewController *page = open(site.url("/site/agreement.html"));
    ASSERT_TRUE(webapptest::waitForScript(page->webView(), "window.bridgeReady === true"));
    EXPECT_TRUE(site.lastRequestFor("/site/agreement.html")->header("User-Agent").endsWith(
        "(iPhone; CPU iPhone OS 15_4 like Mac OS X) AppleWebKit/604.4.7 (KHTML, like Gecko) Mobile/15C153 KOVA-IOS iphone"));
    EXPECT_TRUE(pageCookieNames(page->webView()).contains("za"));

    // Tapping the left button opens a popover menu as a child of the window. It has a single
    // reload item, 80 points wide.
    page->leftButton()->tap();
    const QList<platform::PopoverMenu *> menus = window.findChildren<platform::PopoverMenu *>();
    ASSERT_EQ(menus.size(), 1);
    platform::PopoverMenu *menu = menus.first();
    ASSERT_TRUE(menu->isShowing());
    ASSERT_EQ(menu->itemCount(), 1);
    EXPECT_EQ(menu->buttonAtIndex(0)->title(), "   刷新");
    EXPECT_EQ(menu->menuFrame().width(), 80);
    // A null target view converts the button's bounds into window coordinates. The menu's top must
    // sit at least 10 points below that rectangle.
    const QRectF anchor = page->leftButton()->convertRectToView(page->leftButton()->bounds(), nullptr);
    EXPECT_GE(menu->menuFrame().top(), anchor.bottom() + 10);

    // The request count is taken before choosing the item, so exactly one more request proves the
    // item reloaded the shown page.
    const int loads = site.requestsFor("/site/agreement.html");
    menu->selectItem(0);
    EXPECT_FALSE(menu->isShowing());
    EXPECT_TRUE(waitFor([&] { return site.requestsFor("/site/agreement.html") == loads + 1; }));
}

TEST_F(MiniProgramPageTest, TouchOutsideClosesTheMenu)
{
    OLMiniProgramStyleViewController *page = open(QString());
    page->leftButton()->tap();
    // A QPointer is used because closing the menu may delete it. The check below accepts either a
    // deleted menu or a hidden one.
    QPointer<platform::PopoverMenu> menu = window.findChildren<platform::PopoverMenu *>().value(0);
    ASSERT_TRUE(menu);
    // The tap lands at (20, 600), well away from the menu near the top-left button.
    window.tapAt(QPointF(20, 600));
    EXPECT_TRUE(!menu || !menu->isShowing());
}

} // namespace
