/*
 * Carries messages between a web view's main-frame page and native code over a web channel, as
 * compact JSON texts passed through one transport object. The constructor registers the transport,
 * takes over the web view's navigation delegate and installs the page-side scripts. Page messages
 * then go through receive, which checks trust, length and shape before routing replies to pending
 * callbacks and calls to registered handlers. Native calls take the other way, through callHandler
 * and send, with callback ids tying each answer to its callback. Logging settings are shared by
 * every bridge and cleared whenever the test hooks reset.
 */
#include "platform/web/JavascriptBridge.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/web/BridgeTransport.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebView.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

// The platform's resources live in a static library; they must be registered by hand.
static void registerPlatformResources()
{
    // The static's initialiser runs the registration once per process, however many scripts are
    // read.
    static const bool registered = [] {
        Q_INIT_RESOURCE(platform);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace platform {

namespace {

// Class-wide logging state shared by every bridge; an empty masker means messages are logged as
// they are.
struct Logging
{
    bool enabled = false;
    JavascriptBridge::LogMasker masker;
};

Logging &logging()
{
    static Logging state;
    // Registers the reset on first use only, so a test reset turns logging off and drops the
    // masker.
    static const bool hooked = [] {
        TestHooks::onReset([] { state = Logging(); });
        return true;
    }();
    Q_UNUSED(hooked);
    return state;
}

void logMessage(const char *direction, const QVariantMap &message)
{
    Logging &state = logging();
    if (!state.enabled)
        return;
    const QVariant shown = state.masker ? state.masker(message) : QVariant(message);
    QString text = QString::fromUtf8(QJsonDocument::fromVariant(shown).toJson(QJsonDocument::Compact));
    // The masker sees the whole message before it is cut. Example: a 5000-character text is logged
    // as its first 2000 characters followed by "... (5000 characters in all)".
    if (text.size() > JavascriptBridge::kLoggedMessageLength)
        text = text.left(JavascriptBridge::kLoggedMessageLength)
            + QStringLiteral("... (%1 characters in all)").arg(text.size());
    log(QStringLiteral("JavascriptBridge %1: %2").arg(QLatin1String(direction), text));
}

QString readResource(const QString &path)
{
    registerPlatformResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("JavascriptBridge: missing script %1").arg(path));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Only scheme, host and port: page addresses may carry tokens in their paths and queries.
QString originOf(const QUrl &url)
{
    // Any path, query or fragment of the same scheme, host and port yields the same text, which is
    // how refusals are grouped by origin.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

// Name under which the page finds the transport among the channel's objects.
const QString kObjectName = QStringLiteral("bridge");

} // namespace

JavascriptBridge::JavascriptBridge(WebView *webView, QObject *parent)
    : QObject(parent)
    , m_webView(webView)
    , m_transport(new BridgeTransport(this))
    , m_channel(new QWebChannel(this))
{
    // Every message from the page arrives as the transport's messageFromPage signal and goes to
    // receive.
    m_channel->registerObject(kObjectName, m_transport);
    connect(m_transport, &BridgeTransport::messageFromPage, this, &JavascriptBridge::receive);
    // Without a web view nothing is hooked to a page; the transport and channel still exist, so
    // sent messages reach no page.
    if (!m_webView)
        return;
    m_webView->setNavigationDelegate(this);
    m_webView->page()->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    installPageScripts();
}

JavascriptBridge::~JavascriptBridge()
{
    // Writes out any pending refusal count first. Each hook is undone only if it still points at
    // this bridge, so a delegate or channel set later by someone else is left alone.
    reportRefusedMessages();
    if (!m_webView)
        return;
    if (m_webView->navigationDelegate() == this)
        m_webView->setNavigationDelegate(nullptr);
    if (m_webView->page()->webChannel() == m_channel)
        m_webView->page()->setWebChannel(nullptr);
}

void JavascriptBridge::enableLogging(bool enabled)
{
    logging().enabled = enabled;
}

bool JavascriptBridge::isLoggingEnabled()
{
    return logging().enabled;
}

void JavascriptBridge::setLogMasker(LogMasker masker)
{
    logging().masker = std::move(masker);
}

void JavascriptBridge::installPageScripts()
{
    // Both scripts run at document creation, in the page's main world and on the main frame only,
    // so the API exists before the page's own scripts run.
    auto script = [](const QString &name, const QString &source) {
        QWebEngineScript s;
        s.setName(name);
        s.setSourceCode(source);
        s.setInjectionPoint(QWebEngineScript::DocumentCreation);
        s.setWorldId(QWebEngineScript::MainWorld);
        s.setRunsOnSubFrames(false);
        return s;
    };
    QWebEngineScriptCollection &scripts = m_webView->page()->scripts();
    // A script named bridgeChannel already in the collection, as when a second bridge serves the
    // same view, means both are left as they are rather than inserted twice.
    if (!scripts.find(QStringLiteral("bridgeChannel")).isEmpty())
        return;
    scripts.insert(script(QStringLiteral("bridgeChannel"), readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))));
    // The placeholder takes the default limit, so the page side keeps refusing anything over the
    // default even if setMaximumMessageLength later changes the native limit.
    scripts.insert(script(QStringLiteral("bridgePage"),
                          readResource(QStringLiteral(":/platform/web/JavascriptBridge.js"))
                              .replace(QStringLiteral("MAXIMUM_MESSAGE_LENGTH"),
                                       QString::number(kDefaultMaximumMessageLength))));
}

void JavascriptBridge::registerHandler(const QString &name, Handler handler)
{
    // Registering under an existing name replaces the earlier handler.
    m_handlers.insert(name, std::move(handler));
}

void JavascriptBridge::removeHandler(const QString &name)
{
    m_handlers.remove(name);
}

void JavascriptBridge::callHandler(const QString &name, const QVariant &data, ResponseCallback responseCallback)
{
    // handlerName is always sent; data only when valid, callbackId only when a callback waits.
    QVariantMap message{{QStringLiteral("handlerName"), name}};
    if (data.isValid())
        message.insert(QStringLiteral("data"), data);
    if (responseCallback) {
        // Ids count up from 1 per bridge, so the first call with a callback gets native_cb_1. The
        // callback stays pending until a reply with that id arrives, for as long as the bridge
        // lives.
        const QString callbackId = QStringLiteral("native_cb_%1").arg(m_nextCallbackId++);
        m_responseCallbacks.insert(callbackId, std::move(responseCallback));
        message.insert(QStringLiteral("callbackId"), callbackId);
    }
    send(message);
}

void JavascriptBridge::send(const QVariantMap &message)
{
    // Trust is checked against the page's address at send time; only the origin is logged, never
    // the message.
    if (!pageIsTrusted()) {
        log(QStringLiteral("JavascriptBridge: message not sent to an untrusted page (%1), dropped")
                .arg(originOf(m_webView ? m_webView->url() : QUrl())));
        return;
    }
    logMessage("send", message);
    emit m_transport->messageToPage(
        QString::fromUtf8(QJsonDocument::fromVariant(message).toJson(QJsonDocument::Compact)));
}

bool JavascriptBridge::pageIsTrusted() const
{
    // With no web view the predicate is asked about an empty address.
    return !m_originPredicate || m_originPredicate(m_webView ? m_webView->url() : QUrl());
}

// A page can post messages as fast as it likes: only the first refusal of each untrusted origin
// is logged, the rest are counted and the count logged once the bridge is done with that origin.
void JavascriptBridge::refuseUntrustedMessage()
{
    const QString origin = originOf(m_webView ? m_webView->url() : QUrl());
    // A new origin, or the first refusal after a report, gets its own log line after the old
    // origin's count is reported. Example: three refusals from one origin log one line; a fourth
    // from another logs "3 messages in all", then a fresh line.
    if (origin != m_refusedOrigin || m_refusedCount == 0) {
        reportRefusedMessages();
        m_refusedOrigin = origin;
        log(QStringLiteral("JavascriptBridge: message from an untrusted page (%1), dropped").arg(origin));
    }
    ++m_refusedCount;
    ++m_totalRefused;
}

void JavascriptBridge::reportRefusedMessages()
{
    // A single refusal already had its own line, so a total is written only for two or more.
    // Zeroing the count makes the next refusal, even from the same origin, log afresh.
    if (m_refusedCount > 1)
        log(QStringLiteral("JavascriptBridge: %1 messages in all from the untrusted page (%2) were dropped")
                .arg(m_refusedCount).arg(m_refusedOrigin));
    m_refusedCount = 0;
}

void JavascriptBridge::receive(const QString &text)
{
    // Trust is checked first and size before parsing, so an untrusted or oversized text is never
    // parsed.
    if (!pageIsTrusted()) {
        refuseUntrustedMessage();
        return;
    }
    if (text.size() > m_maximumMessageLength) {
        log(QStringLiteral("JavascriptBridge: refused a message of %1 characters from the page (at most %2)")
                .arg(text.size())
                .arg(m_maximumMessageLength));
        return;
    }
    bool ok = false;
    const QVariant parsed = jsonToVariant(text.toUtf8(), &ok);
    // Only a JSON object is accepted; arrays, scalars and broken JSON never reach a handler.
    if (!ok || !isDictionary(parsed)) {
        log(QStringLiteral("JavascriptBridge: refused an unreadable message from the page"));
        return;
    }
    const QVariantMap message = parsed.toMap();
    logMessage("receive", message);
    // Any message with a responseId is taken as a reply, whatever else it carries.
    if (message.contains(QStringLiteral("responseId")))
        dispatchResponse(message);
    else
        dispatchCall(message);
}

void JavascriptBridge::dispatchResponse(const QVariantMap &message)
{
    const QString responseId = message.value(QStringLiteral("responseId")).toString();
    // Taken out before the call: a page answering twice reaches the callback once.
    const ResponseCallback callback = m_responseCallbacks.take(responseId);
    // An unknown id, or one already answered, finds no callback.
    if (!callback) {
        log(QStringLiteral("JavascriptBridge: refused a reply to no pending call"));
        return;
    }
    // A reply without responseData gives the callback an invalid QVariant.
    callback(message.value(QStringLiteral("responseData")));
}

void JavascriptBridge::dispatchCall(const QVariantMap &message)
{
    const QVariant name = message.value(QStringLiteral("handlerName"));
    // A number or missing name is refused rather than converted.
    if (name.typeId() != QMetaType::QString) {
        log(QStringLiteral("JavascriptBridge: refused a call without a handler name"));
        return;
    }
    const auto handler = m_handlers.constFind(name.toString());
    if (handler == m_handlers.constEnd()) {
        log(QStringLiteral("JavascriptBridge: no handler for \"%1\"").arg(name.toString()));
        return;
    }
    const QVariant data = message.value(QStringLiteral("data"));
    const QVariant callbackId = message.value(QStringLiteral("callbackId"));
    // A missing or non-string callbackId gives an empty id, so the handler's reply is accepted but
    // sends nothing.
    const Reply reply = makeReply(callbackId.typeId() == QMetaType::QString ? callbackId.toString() : QString());
    // A copy: the handler may register or remove handlers while it runs.
    const Handler run = *handler;
    // Data that is not an object reaches the handler as an empty map.
    run(data.typeId() == QMetaType::QVariantMap ? data.toMap() : QVariantMap(), reply);
}

JavascriptBridge::Reply JavascriptBridge::makeReply(const QString &callbackId)
{
    // The flag is shared by every copy of the reply, so copies still answer once. The QPointer
    // lets a reply outlive the bridge; after the bridge is gone it does nothing.
    auto answered = std::make_shared<bool>(false);
    QPointer<JavascriptBridge> self(this);
    return [self, callbackId, answered](const QVariant &responseData) {
        if (*answered)
            return;
        *answered = true;
        // The flag is set before these checks, so even a call that sends nothing uses the reply
        // up.
        if (!self || callbackId.isEmpty())
            return;
        QVariantMap message{{QStringLiteral("responseId"), callbackId}};
        if (responseData.isValid())
            message.insert(QStringLiteral("responseData"), responseData);
        self->send(message);
    };
}

bool JavascriptBridge::isBridgeURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme == QLatin1String("wvjbscheme"))
        return true;
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && (host == QLatin1String("__bridge_loaded__") || host == QLatin1String("__wvjb_queue_message__"));
}

NavigationActionPolicy JavascriptBridge::decidePolicyForNavigationAction(WebView *webView,
                                                                         const NavigationAction &action)
{
    // Bridge addresses never load and never reach the web-view delegate; only the
    // __bridge_loaded__ host runs the queued set-ups, other bridge addresses are just swallowed.
    if (isBridgeURL(action.url)) {
        // A page asking for the bridge: serve the set-up functions it queued.
        if (action.url.host().compare(QLatin1String("__bridge_loaded__"), Qt::CaseInsensitive) == 0 && m_webView)
            m_webView->evaluateJavaScript(QStringLiteral(
                "window.WebViewJavascriptBridge && window.WebViewJavascriptBridge._runQueuedSetups()"));
        return NavigationActionPolicy::Cancel;
    }
    // Every other navigation is the web-view delegate's decision; without one it is allowed.
    return m_webViewDelegate ? m_webViewDelegate->decidePolicyForNavigationAction(webView, action)
                             : NavigationActionPolicy::Allow;
}

void JavascriptBridge::didFinishNavigation(WebView *webView)
{
    // Once a page of another origin has loaded, the old origin's pending count is reported, so its
    // later refusals start a new log line.
    if (m_refusedCount && webView && originOf(webView->url()) != m_refusedOrigin)
        reportRefusedMessages();
    if (m_webViewDelegate)
        m_webViewDelegate->didFinishNavigation(webView);
}

void JavascriptBridge::didFailNavigation(WebView *webView, const QString &error)
{
    // Failures are only passed on; the bridge keeps no state about them.
    if (m_webViewDelegate)
        m_webViewDelegate->didFailNavigation(webView, error);
}

} // namespace platform
