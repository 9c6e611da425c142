#pragma once

#include "WebPageFixture.h"

#include "app/session/LoginCookieCopy.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ValueHelpers.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

// Writes the saved portal cookie copy as the sign-in leaves it (nil removes it); a value that is
// not a list stands for a damaged copy.
inline void storeCookieCopy(const QVariant &copy)
{
    if (!copy.isValid()) {
        LoginCookieCopy::remove();
        return;
    }
    platform::Keychain::setPassword(LoginModel::secretService(), QStringLiteral("kovaCookies"),
                                    platform::variantToJson(copy));
}

// The web home as the root of a key window, showing the school's start page.
class WebHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site.addPage(QStringLiteral("/site/home.html"), webapptest::bridgePage(QStringLiteral("home")));
        site.addPage(QStringLiteral("/site/other.html"), webapptest::bridgePage(QStringLiteral("other")));
        site.addPage(QStringLiteral("/site/pushed.html"), webapptest::bridgePage(QStringLiteral("pushed")));
        platform::UserDefaults::standard()->setObject(site.url(QStringLiteral("/site/home.html")),
                                                      QStringLiteral("redirect_url"));
        LoginModel::sharedInstance()->setLogin_token(QStringLiteral("token-1"));
        LoginModel::sharedInstance()->setIsLogin(true);
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        delete home;
        window.reset();
    }

    // Makes the home the window's root and waits for its start page with a working bridge.
    void showHome()
    {
        home = new PHomeViewController;
        window->setRootViewController(home);
        ASSERT_TRUE(waitForPage(QStringLiteral("home")));
    }

    platform::WebView *web() { return home->webView(); }

    // Marks the page shown now, so that a wait for the next page cannot end on this one.
    void markCurrentPage() { webapptest::evaluate(web(), QStringLiteral("window.stale = true")); }

    bool waitForPage(const QString &title)
    {
        return webapptest::waitFor([&] {
            return web()->title() == title
                && webapptest::evaluate(web(), QStringLiteral("window.stale !== true && window.bridgeReady === true")).toBool();
        });
    }

    QString call(const QString &handler, const QString &dataJson = QStringLiteral("{}"))
    {
        return webapptest::callNative(web(), handler, dataJson);
    }
    // Calls a handler that gives no reply.
    void send(const QString &handler, const QString &dataJson = QStringLiteral("{}"))
    {
        webapptest::callNative(web(), handler, dataJson, false);
    }

    QList<platform::AlertView *> shownAlerts() const
    {
        QList<platform::AlertView *> shown;
        for (platform::AlertView *alert : window->findChildren<platform::AlertView *>()) {
            if (alert->isShowing())
                shown.append(alert);
        }
        return shown;
    }

    webapptest::SchoolSite site;
    std::unique_ptr<platform::Window> window;
    PHomeViewController *home = nullptr;
};
