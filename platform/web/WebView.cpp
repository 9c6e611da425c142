/*
 * Shows web pages by pairing a WebPage with a QWebEngineView inside this widget, on the profile
 * the pool keeps for the page class, or on a private in-memory profile when the pool refuses the
 * class. The page's navigation requests reach decideNavigation through the policy lambda, and its
 * new-window requests reach decideNewWindow; both ask the delegate. Load status changes update
 * m_loading, drop a waiting document-start script once a load of its origin ends, tell the
 * delegate and emit loadFinished. Scripts live in the page's script collection by name: the
 * configured user scripts, at most one document-start script and at most one scroll lock.
 */
#include "platform/web/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebNavigationDelegate.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebProfilePool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {

namespace {

// Any other engine type, such as a typed address or a redirect, becomes Other.
NavigationType navigationTypeOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return NavigationType::LinkActivated;
    case QWebEnginePage::NavigationTypeFormSubmitted: return NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return NavigationType::Reload;
    default: return NavigationType::Other;
    }
}

// The page's own scrolling is stopped by hiding the overflow of its root element, so that the
// engine still passes the wheel to the areas inside the page that scroll by themselves, as a
// phone page's inner scroll areas keep scrolling when its web view's scrolling is off.
const QString kScrollLockName = QStringLiteral("scrollLock");
// The && guard makes the script do nothing when the document has no root element.
const QString kScrollLockSource = QStringLiteral(
    "document.documentElement && document.documentElement.style.setProperty('overflow', 'hidden', 'important');");
const QString kScrollUnlockSource = QStringLiteral(
    "document.documentElement && document.documentElement.style.removeProperty('overflow');");

const QString kDocumentStartName = QStringLiteral("documentStart");

QString originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

// The script, run only where the page's origin is the expected one.
QString forOrigin(const QString &origin, const QString &source)
{
    // A JSON array is the safe way to write the text as a script literal.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{origin}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function () { if (window.location.origin !== %1[0]) return;\n%2\n})();").arg(quoted, source);
}

} // namespace

WebView::WebView(const WebViewConfiguration &configuration, QWidget *parent)
    : QWidget(parent)
    , m_configuration(configuration)
{
    // Null when the pool refuses the class name; m_hasProfile then keeps this view from retaining
    // or releasing anything in the pool.
    QWebEngineProfile *profile = WebProfilePool::profile(m_configuration.pageClass);
    m_hasProfile = profile != nullptr;
    if (m_hasProfile)
        WebProfilePool::retain(m_configuration.pageClass);
    else
        profile = new QWebEngineProfile(this); // private, kept in memory only

    // The page is a child of this view and is deleted in the destructor, so the captured this
    // outlives every call.
    m_page = new WebPage(profile, [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        return decideNavigation(url, type, isMainFrame);
    }, this);
    // Sets the agent on the profile itself, so with a shared class it holds for every view of the
    // class until another view sets it.
    applyUserAgent();
    installUserScripts();
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                                     m_configuration.mediaPlaybackRequiresUserAction);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The engine has already made the new window's page when it asks; left unopened, it goes
    // with the request. Without a click none is asked for (see WebPage).
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        decideNewWindow(request.requestedUrl(), request.isUserInitiated());
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebView::urlChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebView::titleChanged);
    // The lambda is connected only after the profile, page and view exist.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_loading = true;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            m_loading = false;
            // Both success and failure of a load of the script's origin drop it; a load that ends
            // elsewhere leaves it waiting. A stopped load drops nothing and tells the delegate
            // nothing.
            if (originOf(info.url()) == m_documentStartOrigin)
                dropDocumentStartScript();
            if (m_navigationDelegate)
                m_navigationDelegate->didFinishNavigation(this);
            emit loadFinished(true);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            m_loading = false;
            if (originOf(info.url()) == m_documentStartOrigin)
                dropDocumentStartScript();
            if (m_navigationDelegate)
                m_navigationDelegate->didFailNavigation(this, info.errorString());
            emit loadFinished(false);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            m_loading = false;
            emit loadFinished(false);
            break;
        }
    });
}

// Explicit deletes fix the order; left to QObject, children go in creation order: the private
// profile first, then the page, then the view.
WebView::~WebView()
{
    // The page must go before its profile, and the view before its page.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
    // Only a view that retained the class releases it.
    if (m_hasProfile)
        WebProfilePool::release(m_configuration.pageClass);
}

WebCookieStore *WebView::cookieStore() const
{
    // A view on a private profile has no cookie store from the pool.
    return m_hasProfile ? WebProfilePool::cookieStore(m_configuration.pageClass) : nullptr;
}

void WebView::load(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty()) {
        log(QStringLiteral("Web view: refused to load an empty or malformed address"));
        return;
    }
    m_page->load(url);
}

void WebView::load(const QUrl &url, const QString &documentStartScript)
{
    // Runs first, even for an address that load(url) then refuses, so an older script never waits
    // for this load.
    dropDocumentStartScript();
    if (url.isValid() && !url.isEmpty() && !documentStartScript.isEmpty()) {
        QWebEngineScript script;
        script.setName(kDocumentStartName);
        script.setSourceCode(forOrigin(originOf(url), documentStartScript));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
        // Recorded so the loadingChanged handler knows which ending load drops the script.
        m_documentStartOrigin = originOf(url);
    }
    load(url);
}

void WebView::dropDocumentStartScript()
{
    // Empty means no script of that name was inserted, so the collection is not searched.
    if (m_documentStartOrigin.isEmpty())
        return;
    QWebEngineScriptCollection &scripts = m_page->scripts();
    for (const QWebEngineScript &script : scripts.find(kDocumentStartName))
        scripts.remove(script);
    m_documentStartOrigin.clear();
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseURL)
{
    m_page->setHtml(html, baseURL);
}

void WebView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

QUrl WebView::url() const
{
    return m_page->url();
}

QString WebView::title() const
{
    return m_page->title();
}

void WebView::evaluateJavaScript(const QString &script)
{
    m_page->runJavaScript(script, QWebEngineScript::MainWorld);
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> completion)
{
    // The completion runs only while this view still exists when the result arrives.
    QPointer<WebView> self(this);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                          [self, completion = std::move(completion)](const QVariant &result) {
                              if (self && completion)
                                  completion(result);
                          });
}

void WebView::whenPagePainted(std::function<void()> painted)
{
    QPointer<WebView> self(this);
    m_page->whenPainted([self, painted = std::move(painted)] {
        if (self && painted)
            painted();
    });
}

QWidget *WebView::contentWidget() const
{
    // The focus proxy, when the view has set one, is the widget that gets the input; otherwise the
    // view itself.
    return m_view->focusProxy() ? m_view->focusProxy() : m_view;
}

bool WebView::decideNavigation(const QUrl &url, int type, bool isMainFrame)
{
    if (!m_navigationDelegate)
        return true;
    // The type came through the page's policy as int and is cast back to the engine enum.
    const NavigationAction action{url, navigationTypeOf(QWebEnginePage::NavigationType(type)), isMainFrame};
    // Any answer other than Allow turns the navigation down.
    return m_navigationDelegate->decidePolicyForNavigationAction(this, action) == NavigationActionPolicy::Allow;
}

// The delegate hears of the new window's address as of any navigation; its answer changes
// nothing, as no window is opened either way.
void WebView::decideNewWindow(const QUrl &url, bool userInitiated)
{
    if (!m_navigationDelegate)
        return;
    // Main frame is given as true; the delegate's answer is dropped.
    NavigationAction action{url, userInitiated ? NavigationType::LinkActivated : NavigationType::Other, true, true};
    m_navigationDelegate->decidePolicyForNavigationAction(this, action);
}

void WebView::applyUserAgent()
{
    QWebEngineProfile *profile = m_page->profile();
    if (!m_configuration.customUserAgent.isEmpty()) {
        profile->setHttpUserAgent(m_configuration.customUserAgent);
        return;
    }
    // The pool's stored text is used, not the profile's current one, which may already end with a
    // name another view appended; appending to it would stack names.
    const QString base = m_hasProfile ? WebProfilePool::defaultUserAgent(m_configuration.pageClass)
                                      : profile->httpUserAgent();
    const QString &name = m_configuration.applicationNameForUserAgent;
    // With base "B" and name "App", the agent becomes "B App".
    profile->setHttpUserAgent(name.isEmpty() ? base : base + u' ' + name);
}

void WebView::installUserScripts()
{
    int index = 0;
    for (const UserScript &userScript : m_configuration.userScripts) {
        QWebEngineScript script;
        // Numbered names such as userScript0, userScript1 keep each script apart in the
        // collection.
        script.setName(QStringLiteral("userScript%1").arg(index++));
        script.setSourceCode(userScript.source);
        script.setInjectionPoint(userScript.injectionTime == UserScript::InjectionTime::AtDocumentStart
                                     ? QWebEngineScript::DocumentCreation
                                     : QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::MainWorld);
        // A script meant for the main frame only gets runsOnSubFrames false.
        script.setRunsOnSubFrames(!userScript.forMainFrameOnly);
        m_page->scripts().insert(script);
    }
}

void WebView::setScrollEnabled(bool enabled)
{
    // Setting the current state again changes nothing and runs no script.
    if (m_scrollEnabled == enabled)
        return;
    m_scrollEnabled = enabled;
    QWebEngineScriptCollection &scripts = m_page->scripts();
    // Removing first keeps at most one lock in the collection.
    for (const QWebEngineScript &script : scripts.find(kScrollLockName))
        scripts.remove(script);
    const QString source = enabled ? kScrollUnlockSource : kScrollLockSource;
    // The lock is kept as a DocumentReady script so documents loaded later are locked too;
    // unlocking only needs it removed.
    if (!enabled) {
        QWebEngineScript script;
        script.setName(kScrollLockName);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(false);
        scripts.insert(script);
    }
    // The collection acts on documents created later, so the current document gets the change here
    // at once, in the program's own world, apart from the page's globals.
    m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

} // namespace platform
