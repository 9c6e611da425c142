#pragma once

#include "platform/web/WebNavigationDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWebChannel;

namespace platform {

class BridgeTransport;
class WebView;

// The bridge between a web view's pages and native code. Pages use the common page-side API,
// window.WebViewJavascriptBridge with callHandler(name, data, responseCallback) and
// registerHandler(name, handler(data, responseCallback)), present before their own scripts run;
// pages that queue a set-up function in window.WVJBCallbacks (or load the
// https://__bridge_loaded__ frame) are called back with the bridge.
//
// The bridge makes itself the web view's navigation delegate: its own messages are cancelled
// there and never seen as navigations; every other navigation goes on to the web-view delegate.
// It reaches the main frame only.
class JavascriptBridge : public QObject, public WebNavigationDelegate
{
    Q_OBJECT
public:
    // Answers the page's call; only the first call counts, later ones are ignored.
    using Reply = std::function<void(const QVariant &responseData)>;
    // Receives the page's data object (empty when the page sent none or no object).
    using Handler = std::function<void(const QVariantMap &data, const Reply &reply)>;
    using ResponseCallback = std::function<void(const QVariant &responseData)>;
    // Whether the page at this address may talk to native code.
    using OriginPredicate = std::function<bool(const QUrl &pageUrl)>;
    // Turns a message into the form written to the log (to hide secret values).
    using LogMasker = std::function<QVariant(const QVariant &message)>;

    explicit JavascriptBridge(WebView *webView, QObject *parent = nullptr);
    ~JavascriptBridge() override;

    // Class-wide: every message through any bridge goes to the log, through the masker.
    static void enableLogging(bool enabled = true);
    static bool isLoggingEnabled();
    static void setLogMasker(LogMasker masker);

    WebView *webView() const { return m_webView; }

    void setWebViewDelegate(WebNavigationDelegate *delegate) { m_webViewDelegate = delegate; }
    WebNavigationDelegate *webViewDelegate() const { return m_webViewDelegate; }

    // Without a predicate every page is trusted. With one, messages from a page it refuses are
    // dropped (the first of each origin with a log line, the others counted), and nothing is
    // sent to such a page.
    void setOriginPredicate(OriginPredicate predicate) { m_originPredicate = std::move(predicate); }
    // Messages dropped so far because their page was not trusted.
    quint64 refusedMessageCount() const { return m_totalRefused; }

    // Messages longer than this (in characters of their JSON text) are refused unread. The page's
    // side refuses to send one over the default already. The default holds any address a page
    // hands over with room to spare; the largest data a page sends is such an address.
    static constexpr qsizetype kDefaultMaximumMessageLength = 1024 * 1024;
    void setMaximumMessageLength(qsizetype length) { m_maximumMessageLength = length; }
    qsizetype maximumMessageLength() const { return m_maximumMessageLength; }
    // A logged message is cut to this many characters: the log is read by people.
    static constexpr qsizetype kLoggedMessageLength = 2000;

    void registerHandler(const QString &name, Handler handler);
    void removeHandler(const QString &name);
    // Calls a handler the page registered. Lost when no page is listening.
    void callHandler(const QString &name, const QVariant &data = QVariant(),
                     ResponseCallback responseCallback = {});

    // Addresses the bridge uses for its own signals, never real navigations.
    static bool isBridgeURL(const QUrl &url);

    // WebNavigationDelegate
    NavigationActionPolicy decidePolicyForNavigationAction(WebView *webView,
                                                           const NavigationAction &action) override;
    void didFinishNavigation(WebView *webView) override;
    void didFailNavigation(WebView *webView, const QString &error) override;

private:
    void installPageScripts();
    void receive(const QString &text);
    void dispatchCall(const QVariantMap &message);
    void dispatchResponse(const QVariantMap &message);
    void send(const QVariantMap &message);
    bool pageIsTrusted() const;
    void refuseUntrustedMessage();
    void reportRefusedMessages();
    Reply makeReply(const QString &callbackId);

    QPointer<WebView> m_webView;
    BridgeTransport *m_transport;
    QWebChannel *m_channel;
    WebNavigationDelegate *m_webViewDelegate = nullptr;
    OriginPredicate m_originPredicate;
    QHash<QString, Handler> m_handlers;
    QHash<QString, ResponseCallback> m_responseCallbacks;
    quint64 m_nextCallbackId = 1;
    QString m_refusedOrigin;
    quint64 m_refusedCount = 0;   // of m_refusedOrigin, since its first refusal was logged
    quint64 m_totalRefused = 0;
    qsizetype m_maximumMessageLength = kDefaultMaximumMessageLength;
};

} // namespace platform
