#pragma once

#include "platform/web/WebViewConfiguration.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QWebEngineView;

namespace platform {

class WebCookieStore;
class WebNavigationDelegate;
class WebPage;

// A view showing web pages, on the embedded engine. Pages of one page class share one profile
// (see WebViewConfiguration). The navigation delegate decides on every navigation, also on the
// address of a new window that a page asks for (none is ever opened), and hears how loads end.
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(const WebViewConfiguration &configuration, QWidget *parent = nullptr);
    ~WebView() override;

    const WebViewConfiguration &configuration() const { return m_configuration; }
    // The page class's cookie store, shared with every web view of the class.
    WebCookieStore *cookieStore() const;

    // An empty or invalid address is refused with a log line and loads nothing.
    void load(const QUrl &url);
    // The same, and `documentStartScript` runs in the document that this load creates, before the
    // page's own scripts, in the page's script world: only in the main frame and only while it
    // shows the address's origin. Once a load of that origin has ended, later documents do not
    // run it.
    void load(const QUrl &url, const QString &documentStartScript);
    // Without a base address the text cannot refer to relative addresses.
    void loadHTMLString(const QString &html, const QUrl &baseURL = QUrl());
    void reload();

    QUrl url() const;
    QString title() const;
    bool isLoading() const { return m_loading; }

    // Runs a script in the page shown now (or the blank page before any load); the completion
    // gets the script's value, or an invalid QVariant when it gave none or failed.
    void evaluateJavaScript(const QString &script);
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> completion);

    // Calls `painted` once the page shown now has been drawn into a frame (which happens only
    // while the view is shown); lost when another page replaces it first.
    void whenPagePainted(std::function<void()> painted);

    WebNavigationDelegate *navigationDelegate() const { return m_navigationDelegate; }
    void setNavigationDelegate(WebNavigationDelegate *delegate) { m_navigationDelegate = delegate; }

    // Scrolling off: the user cannot scroll the page itself (scripts still can); areas inside the
    // page that scroll on their own still follow the wheel.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // The engine never bounces at the edges on this system; the switch is kept for callers.
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }

    // The engine page, for the bridge.
    WebPage *page() const { return m_page; }
    // The widget that receives the page's input (for gesture recognisers and tests).
    QWidget *contentWidget() const;

signals:
    void urlChanged(const QUrl &url);
    void titleChanged(const QString &title);
    void loadFinished(bool ok);

private:
    bool decideNavigation(const QUrl &url, int type, bool isMainFrame);
    void decideNewWindow(const QUrl &url, bool userInitiated);
    void applyUserAgent();
    void installUserScripts();
    void dropDocumentStartScript();

    WebViewConfiguration m_configuration;
    WebPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    WebNavigationDelegate *m_navigationDelegate = nullptr;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_loading = false;
    bool m_hasProfile = false;
    // The origin whose next load runs the document-start script; empty when none is waiting.
    QString m_documentStartOrigin;
};

} // namespace platform
