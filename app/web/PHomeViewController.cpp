#include "app/session/LoginCookieCopy.h"
#include "app/web/PHomeViewController.h"
#include "app/web/PageWebView.h"
#include "app/web/PageScripts.h"

#include "app/config/AppConfig.h"
// Root switching: the delegate sets the web home as root and hands it the address to show first.
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "app/ui/UIColorExtension.h"
#include "app/account/WechatSignIn.h"
#include "app/web/KeyWindowNotch.h"
#include "app/web/PageLayoutView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/web/LongPressRecognizer.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebView.h"

#include <memory>
#include <utility>

using platform::CookieStore;
using platform::UserDefaults;

namespace {

const QString kPageClass = QStringLiteral("PHomeViewController");
const QString kRedirectURLKey = QStringLiteral("redirect_url");

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The page address of a push: the text under "payload" of the push's user information.
QUrl pushedPageURL(const platform::Notification &notification)
{
    if (notification.object.typeId() != QMetaType::QVariantMap)
        return QUrl();
    const QVariant payload = notification.object.toMap().value(QStringLiteral("payload"));
    if (payload.typeId() != QMetaType::QString || payload.toString().isEmpty())
        return QUrl();
    const QUrl url(payload.toString());
    if (!isWebAddress(url)) {
        platform::log(QStringLiteral("Web home: refused a pushed page that is not an http or https address"));
        return QUrl();
    }
    return url;
}

} // namespace

PHomeViewController::PHomeViewController(QObject *parent)
    : BaseViewController(parent)
{
}

PHomeViewController::~PHomeViewController()
{
    PageWebView::freeDetached(m_webContent);
}

void PHomeViewController::loadView()
{
    setView(PageLayoutView::forScreen(this, [this](const QRectF &bounds) { layoutPage(bounds); }));
}

void PHomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    observeNotifications();
    createSubviews();
    configCookies();
    configBridge();
    configWebView();
    initBlock();
    initLocation();
    observeLoginFlag();
}

void PHomeViewController::observeNotifications()
{
    platform::NotificationCenter *center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("GeTuiPushLoadNewWeb"), this,
                        [this](const platform::Notification &notification) { loadNewWeb(notification); });
    center->addObserver(QStringLiteral("backGeTuiPushLoadNewWeb"), this,
                        [this](const platform::Notification &notification) { backloadNewWeb(notification); });
    center->addObserver(WechatSignIn::replyNotification(), this,
                        [this](const platform::Notification &notification) { wechatAuthCodeCallback(notification); });
}

// Every later sign-in (the flag set to YES) reloads the start page with the new cookies. The
// observation first delivers the flag as it is now, which is the sign-in that viewDidLoad has
// just loaded the start page for: the page is not loaded a second time for it.
void PHomeViewController::observeLoginFlag()
{
    auto current = std::make_shared<bool>(true);
    platform::observe(LoginModel::sharedInstance(), QStringLiteral("isLogin"), this,
                      [this, current](const QVariant &value) {
                          if (std::exchange(*current, false))
                              return;
                          if (value.toBool())
                              configWebView();
                          else
                              dismissPushAlert();
                      });
}

void PHomeViewController::createSubviews()
{
    m_statusBar = new platform::View;
    m_statusBar->setBackgroundColor(colorWithHexString(QStringLiteral("#3dd187")));
    view()->addSubview(m_statusBar);
    webView();
    view()->addSubview(m_webContent);
    view()->setBackgroundColor(colorWithHexString(QStringLiteral("#f7f7f7")));
    view()->setNeedsLayout();
}

// The strip covers the status area and the bar below it; the web view starts below the status
// area, over the strip, and ends at the bottom of the safe area.
void PHomeViewController::layoutPage(const QRectF &bounds)
{
    const bool notch = keyWindowHasNotch();
    if (m_statusBar)
        m_statusBar->setFrame(QRectF(0, 0, bounds.width(), notch ? 88 : 64));
    if (m_webContent) {
        const double top = notch ? 44 : 20;
        const double bottom = bounds.height() - platform::Screen::mainScreen().safeAreaBottom();
        m_webContent->setFrame(QRectF(0, top, bounds.width(), qMax(0.0, bottom - top)));
    }
}

platform::WebView *PHomeViewController::webView()
{
    if (m_webView)
        return m_webView;
    m_webView = PageWebView::make(kPageClass, PageScripts::applicationName, this);
    m_webView->setScrollEnabled(false);
    m_webContent = new platform::WebContentView(m_webView);
    return m_webView;
}

platform::LongPressRecognizer *PHomeViewController::longPress()
{
    if (!m_longPress) {
        m_longPress = new platform::LongPressRecognizer(this);
        connect(m_longPress, &platform::LongPressRecognizer::began, this, &PHomeViewController::longPressed);
    }
    return m_longPress;
}

// The portal cookies come back from the saved copy only when the shared store has neither.
void PHomeViewController::configCookies()
{
    CookieStore *store = CookieStore::shared();
    const QList<QNetworkCookie> cookies = store->cookies();
    if (std::any_of(cookies.begin(), cookies.end(), LoginCookieCopy::isPortalCookie))
        return;
    for (const QVariant &entry : LoginCookieCopy::saved()) {
        const std::optional<QNetworkCookie> cookie = CookieStore::cookieWithProperties(entry.toMap());
        if (cookie)
            store->setCookie(*cookie);
        else
            platform::log(QStringLiteral("Web home: skipped a saved portal cookie that describes no cookie"));
    }
}

// The start-page load. Nothing waits for the cookie copies: the load starts while they may
// still be on their way. The jump entry goes into the start page's own local storage as its
// document is made, before its scripts read it (the document shown before may be of another
// origin, or none that has a storage).
void PHomeViewController::configWebView()
{
    longPress()->attach(webView());
    copyCookiesIntoWebView();
    const QUrl home(UserDefaults::standard()->stringForKey(kRedirectURLKey));
    if (!isWebAddress(home)) {
        platform::log(QStringLiteral("Web home: no http or https start page stored, nothing loaded"));
        return;
    }
    m_startPage = home;
    platform::log(QStringLiteral("Web home: loading the start page"));
    webView()->load(home, PageScripts::jumpEntryScript);
}

void PHomeViewController::copyCookiesIntoWebView()
{
    platform::WebCookieStore *pageStore = webView()->cookieStore();
    if (!pageStore)
        return;
    for (const QNetworkCookie &cookie : CookieStore::shared()->cookies())
        pageStore->setCookie(cookie, [] {});
}

void PHomeViewController::changeStatusColor(const QString &hex)
{
    if (m_statusBar)
        m_statusBar->setBackgroundColor(colorWithHexString(hex));
}

void PHomeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    changeStatusColor(m_statusColor);
}

// The application delegate's address: shown once, then forgotten.
void PHomeViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (m_webView)
        reportFirstStartPagePainted(m_webView);
    AppDelegate *delegate = AppDelegate::shared();
    m_url = delegate ? QUrl(delegate->urlStr()) : QUrl();
    if (m_url.isEmpty())
        return;
    webView()->load(m_url);
    delegate->setUrlStr(QString());
}

void PHomeViewController::logout()
{
    LoginCookieCopy::remove();
    webView()->loadHTMLString(QString());
    clearCookies();
    LoginModel::sharedInstance()->logout();
}

void PHomeViewController::clearCookies()
{
    LoginCookieCopy::deletePortalCookies();
}

void PHomeViewController::loadNewWeb(const platform::Notification &notification)
{
    const QUrl url = pushedPageURL(notification);
    if (url.isEmpty())
        return;
    m_url = url;
    // A burst of pushes asks once: the question shown opens the newest page, so another one on
    // top of it would only be more of the same to dismiss.
    if (m_pushAlert && m_pushAlert->isShowing())
        return;
    platform::log(QStringLiteral("Web home: asking whether to open a pushed page"));
    m_pushAlert = new platform::AlertView(QStringLiteral("提醒"),
                                          QStringLiteral("%1收到一条消息，是否点击查看？").arg(QStringLiteral("您")),
                                          this, QStringLiteral("取消"), {QStringLiteral("确定")});
    m_pushAlert->show();
    if (!m_pushAlert->isShowing())
        m_pushAlert->deleteLater();
}

// The question belongs to the signed-in user; it goes with the sign-out.
void PHomeViewController::dismissPushAlert()
{
    if (m_pushAlert && m_pushAlert->isShowing())
        m_pushAlert->dismissWithClickedButtonIndex(m_pushAlert->cancelButtonIndex(), false);
}

void PHomeViewController::backloadNewWeb(const platform::Notification &notification)
{
    const QUrl url = pushedPageURL(notification);
    if (url.isEmpty())
        return;
    m_url = url;
    webView()->load(m_url);
}

// Every pushed-page question opens the latest pushed page.
void PHomeViewController::clickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex == 1)
        webView()->load(m_url);
}

void PHomeViewController::errorViewButtonDidPress()
{
    BaseViewController::errorViewButtonDidPress();
    if (!webView()->url().toString().isEmpty())
        webView()->reload();
    else
        configWebView();
}

QUrl PHomeViewController::supportChatURL()
{
    return QUrl(AppConfig::qqSupportURL());
}

// Support chat links and phone numbers are also handed to the desktop; the page itself always
// goes on with the navigation. A new window's address comes here too, though no window opens.
platform::NavigationActionPolicy PHomeViewController::decidePolicyForNavigationAction(
    platform::WebView *webView, const platform::NavigationAction &action)
{
    Q_UNUSED(webView);
    platform::Application *application = platform::Application::shared();
    const QString address = action.url.toString();
    const QVariantMap options{{platform::Application::OpenURLOptionsSourceApplicationKey, true}};
    if (address.contains(QLatin1String("mqq"))) {
        const QUrl chat = supportChatURL();
        if (application->canOpenURL(chat))
            application->openURL(chat, options);
    } else if (action.url.scheme() == QLatin1String("tel")) {
        const QUrl prompt(QStringLiteral("telprompt:%1").arg(address.mid(QStringLiteral("tel:").size())));
        if (application->canOpenURL(prompt))
            application->openURL(prompt, options);
    }
    return platform::NavigationActionPolicy::Allow;
}

// No text selection and no long-press callout on any page.
void PHomeViewController::didFinishNavigation(platform::WebView *webView)
{
    webView->evaluateJavaScript(QStringLiteral("document.documentElement.style.webkitUserSelect='none'"));
    webView->evaluateJavaScript(QStringLiteral("document.documentElement.style.webkitTouchCallout='none'"));
    reportFirstStartPagePainted(webView);
}

// How long a signed-in start takes is judged by this line (the start benchmark waits for it):
// the start page drawn once the home has appeared and the page has loaded, whichever comes last.
void PHomeViewController::reportFirstStartPagePainted(platform::WebView *webView)
{
    if (m_startPagePaintReported || !isAppeared() || webView->isLoading() || webView->url() != m_startPage)
        return;
    m_startPagePaintReported = true;
    webView->whenPagePainted([] { platform::log(QStringLiteral("Web home: start page painted")); });
}

void PHomeViewController::didFailNavigation(platform::WebView *webView, const QString &error)
{
    Q_UNUSED(webView);
    Q_UNUSED(error);
}
