// What the engine does alike in every page screen: the web home, the in-app page and the
// mini-program style page.
#include "WebPageFixture.h"

#include "app/session/LoginModel.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "app/web/PHomeViewController.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "support/PageProbes.h"
#include "support/ShownDialogs.h"

#include <memory>

using webapptest::evaluate;

namespace {

enum class Screen { Home, InAppPage, MiniProgramPage };

const std::pair<Screen, const char *> kScreens[] = {
    {Screen::Home, "web home"},
    {Screen::InAppPage, "in-app page"},
    {Screen::MiniProgramPage, "mini-program style page"},
};

// One of the page screens showing an address, in a key window of its own, the way the program
// shows it.
class ShownScreen
{
public:
    // Builds each screen the way the program does. The home takes no address argument: it gets it
    // from the "redirect_url" default and a signed-in LoginModel, both set before it is created.
    // The two other pages take the address through setUrlStr and are presented without animation
    // over the plain root controller. loadViewIfNeeded builds their views so webView() gives the
    // page's web view before the test waits on it.
    ShownScreen(Screen screen, const QString &address)
    {
        // The window is made key before any root is set, so every screen appears in a key window.
        m_window.makeKeyAndVisible();
        switch (screen) {
        case Screen::Home:
            platform::UserDefaults::standard()->setObject(address, QStringLiteral("redirect_url"));
            LoginModel::sharedInstance()->setLogin_token(QStringLiteral("token-1"));
            LoginModel::sharedInstance()->setIsLogin(true);
            // The home is owned through m_home; the two other pages are handed to present() as raw
            // pointers, which this class does not keep.
            m_home = std::make_unique<PHomeViewController>();
            m_window.setRootViewController(m_home.get());
            m_web = m_home->webView();
            break;
        case Screen::InAppPage: {
            m_window.setRootViewController(&m_root);
            auto *page = new QXOutLinkViewController;
            page->setUrlStr(address);
            // The in-app page is wrapped in a navigation controller, while the mini-program page
            // below is presented bare and full-screen.
            m_root.present(new platform::NavigationController(page), false);
            page->loadViewIfNeeded();
            m_web = page->webView();
            break;
        }
        case Screen::MiniProgramPage: {
            m_window.setRootViewController(&m_root);
            auto *page = new OLMiniProgramStyleViewController;
            page->setUrlStr(address);
            page->setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
            m_root.present(page, false);
            page->loadViewIfNeeded();
            m_web = page->webView();
            break;
        }
        }
    }

    // Dismisses whatever the root presented, then advances the clock 1 s so the dismissal runs
    // before the window lets go of its root. For the home nothing is presented on m_root, so only
    // the root is cleared.
    ~ShownScreen()
    {
        if (m_root.presentedViewController()) {
            m_root.dismiss(false);
            platform::Clock::advance(1);
        }
        // Clearing the root before the members are destroyed (m_home before m_root and m_window)
        // keeps the window from holding a controller that is already gone.
        m_window.setRootViewController(nullptr);
    }

    platform::WebView *web() const { return m_web; }

private:
    platform::Window m_window;
    platform::ViewController m_root;
    std::unique_ptr<PHomeViewController> m_home;
    // Not owned; set from the shown screen's webView() in the constructor.
    platform::WebView *m_web = nullptr;
};

class PageScreensTest : public ::testing::Test
{
protected:
    // Every test can load /site/plain.html, a bridge page whose title the tests wait for as
    // "plain" before probing it.
    void SetUp() override { site.addPage("/site/plain.html", webapptest::bridgePage("plain")); }

    webapptest::SchoolSite site;
};

} // namespace

TEST_F(PageScreensTest, PageDialogsAreAnsweredWithoutShowingThem)
{
    for (const auto &[screen, name] : kScreens) {
        SCOPED_TRACE(name);
        ShownScreen shown(screen, site.url("/site/plain.html"));
        ASSERT_TRUE(webapptest::waitForTitle(shown.web(), "plain"));
        testsupport::ShownDialogs dialogs;
        // ShownDialogs starts recording only after the page has loaded. The probe's three answers
        // must come back as null, false, null with no dialog title recorded; on failure the titles
        // are printed one per line.
        EXPECT_EQ(evaluate(shown.web(), pageprobe::dialogAnswers).toString(), "[null,false,null]");
        EXPECT_TRUE(dialogs.titles.isEmpty()) << dialogs.titles.join(u'\n').toStdString();
    }
}

TEST_F(PageScreensTest, MediaPlayWithoutAGesture)
{
    for (const auto &[screen, name] : kScreens) {
        SCOPED_TRACE(name);
        ShownScreen shown(screen, site.url("/site/plain.html"));
        ASSERT_TRUE(webapptest::waitForTitle(shown.web(), "plain"));
        // The sound is started from script with no user gesture; waitForScript polls until
        // playedYet holds, and only then is played read, which must give "played".
        evaluate(shown.web(), pageprobe::playAudio);
        ASSERT_TRUE(webapptest::waitForScript(shown.web(), pageprobe::playedYet));
        EXPECT_EQ(evaluate(shown.web(), pageprobe::played).toString().toStdString(), "played");
    }
}

// A page that offers the receiver "currentCookies" gets each frame's cookies from that frame.
TEST_F(PageScreensTest, EveryFrameHandsOverItsCookies)
{
    // Fakes window.webkit.messageHandlers.currentCookies: its postMessage stores what it is given
    // in window.posted. The script also sets a cookie named by %1, "outer" in the top page and
    // "inner" in the frame, so each posted string shows which frame's cookies it holds.
    const QString receiver = "<script>window.webkit = {messageHandlers: {currentCookies: {postMessage:"
                             " function (cookies) { window.posted = cookies; }}}}; document.cookie = '%1=1';</script>";
    site.addPage("/site/framed.html", ("<html><head><title>framed</title>" + receiver.arg("outer")
                                       + "</head><body><iframe src='/site/frame.html'></iframe></body></html>").toUtf8());
    site.addPage("/site/frame.html", ("<html><head>" + receiver.arg("inner") + "</head><body>frame</body></html>").toUtf8());
    // Reads the frame's posted value through the iframe's contentWindow; both pages are served by
    // the same site, so the top page can reach it.
    const QString inner = "document.querySelector('iframe').contentWindow.posted";
    for (const auto &[screen, name] : kScreens) {
        SCOPED_TRACE(name);
        ShownScreen shown(screen, site.url("/site/framed.html"));
        ASSERT_TRUE(webapptest::waitForTitle(shown.web(), "framed"));
        // The title can be set before anything is posted, so the outer value and then the inner
        // one are each awaited before being read.
        ASSERT_TRUE(webapptest::waitForScript(shown.web(), "typeof window.posted === 'string'"));
        EXPECT_TRUE(evaluate(shown.web(), "window.posted").toString().contains("outer=1"));
        ASSERT_TRUE(webapptest::waitForScript(shown.web(), "typeof " + inner + " === 'string'"));
        EXPECT_TRUE(evaluate(shown.web(), inner).toString().contains("inner=1"));
    }
}
