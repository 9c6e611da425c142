// Screens of the web pages: the web home showing the local portal's school page, the in-app
// page showing an agreement text the way the sign-in screens open it, and the mini-program page
// with its menu open.
#include "ScreenPortal.h"
#include "support/Wait.h"
#include "app/session/LoginModel.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "app/web/PHomeViewController.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kPageTimeoutMs = 30000;

// Whether anything is drawn: not every pixel has the colour of the first one.
bool showsInk(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// The engine loads and draws on its own time: the screen waits for the page and for its first
// picture (never for a fixed time).
void waitForPage(WebView *webView)
{
    EXPECT_TRUE(testsupport::waitUntil(
        [webView] { return !webView->title().isEmpty() && !webView->isLoading() && showsInk(webView); }, kPageTimeoutMs))
        << "the page never loaded and drew: " << webView->url().toString().toStdString();
}

const bool g_home = ScreenRegistry::add(QStringLiteral("web-home"), [](Window *window) {
    auto *portal = new portalsim::PortalSimulator(window);
    portal->start();
    waitForPage(signedInWebHome(window, portal)->webView());
});

const bool g_inAppPage = ScreenRegistry::add(QStringLiteral("in-app-page"), [](Window *window) {
    auto *page = new QXOutLinkViewController(window);
    page->setScrollEnabled(true);
    page->setTitleStr(QStringLiteral("用户协议"));
    page->setHtmlStr(QStringLiteral(
        "<html><head><meta name=\"viewport\" content=\"width=device-width\"><title>用户协议</title></head>"
        "<body style=\"font-family:sans-serif;padding:12px;line-height:1.6\"><h3>用户协议</h3>"
        "<p>欢迎使用本应用。请您在使用前仔细阅读本协议，特别是有关个人信息保护的条款。</p>"
        "<p>您点击同意即表示您已阅读并接受本协议的全部内容。</p></body></html>"));
    auto *navigation = new NavigationController(page, window);
    NavigationBarAppearance appearance;
    appearance.titleTextAttributes.foregroundColor = Qt::white;
    appearance.backgroundColor = Qt::black;
    navigation->navigationBar()->setStandardAppearance(appearance);
    navigation->navigationBar()->setScrollEdgeAppearance(appearance);
    window->setRootViewController(navigation);
    waitForPage(page->webView());
});

const bool g_miniProgramMenu = ScreenRegistry::add(QStringLiteral("mini-program-menu"), [](Window *window) {
    auto *portal = new portalsim::PortalSimulator(window);
    portal->start();
    auto *root = new ViewController(window);
    window->setRootViewController(root);
    auto *page = new OLMiniProgramStyleViewController(window);
    page->setUrlStr(portal->baseUrl() + QStringLiteral("site/mini.html"));
    page->setTitleStr(QStringLiteral("课外活动"));
    page->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    root->present(page, false);
    waitForPage(page->webView());
    page->showMenu();
});

} // namespace
