/*
 * Shows an in-app web page. loadView installs a screen-sized layout view whose callback keeps the
 * web content at its bounds. viewDidLoad sets up the navigation bar, the title and the back
 * button, and adds the lazily made web view. configWebView then copies the shared cookies into the
 * page's store and loads either the HTML text or the escaped address. The web content view is
 * handed to PageWebView::freeDetached on destruction.
 */
#include "app/web/QXOutLinkViewController.h"
#include "app/web/PageWebView.h"
#include "app/web/PageScripts.h"

#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/web/LegacyPercentEscapes.h"
#include "app/web/PageLayoutView.h"
#include "platform/foundation/Log.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebView.h"

namespace {

// The page class name passed to PageWebView for the web view this controller makes.
const QString kPageClass = QStringLiteral("QXOutLinkViewController");

} // namespace

QXOutLinkViewController::QXOutLinkViewController(QObject *parent)
    : ViewController(parent)
{
}

QXOutLinkViewController::~QXOutLinkViewController()
{
    PageWebView::freeDetached(m_webContent);
}

void QXOutLinkViewController::loadView()
{
    // The layout callback may run before the web content exists, so it checks first; later layouts
    // keep the content at the view's bounds.
    setView(PageLayoutView::forScreen(this, [this](const QRectF &bounds) {
        if (m_webContent)
            m_webContent->setFrame(bounds);
    }));
}

void QXOutLinkViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    createSubviews();
    configWebView();
}

void QXOutLinkViewController::createSubviews()
{
    view()->setBackgroundColor(Qt::white);
    // Without a navigation controller there is no bar. The bar settings below are then skipped,
    // while the title, back button and status colour are still set.
    platform::NavigationBar *bar = navigationController() ? navigationController()->navigationBar() : nullptr;
    if (bar)
        bar->setTranslucent(false);
    setTitle(m_titleStr.isEmpty() ? QStringLiteral("测试标题") : m_titleStr);
    if (bar) {
        platform::TextAttributes attributes = bar->titleTextAttributes();
        attributes.foregroundColor = Qt::white;
        bar->setTitleTextAttributes(attributes);
    }

    auto *back = new platform::Button(QRectF(0, 0, 40, 44));
    back->setImage(platform::Image::named(QStringLiteral("icon_back_btn_normal")));
    back->setImageEdgeInsets({0, -26, 0, 0});
    // The action holds a guarded pointer, so a tap that arrives after the controller is deleted
    // does nothing.
    QPointer<QXOutLinkViewController> self(this);
    back->addAction([self] {
        if (self)
            self->backItemClicked();
    });
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));

    const QColor statusColor = colorWithHexString(m_statusColor);
    setStatusBarColor(statusColor);
    if (bar)
        bar->setTintColor(statusColor);

    // Called for its side effect: on first use it makes m_webContent, which is added next.
    // setNeedsLayout then runs the layout callback, so the content takes the view's bounds.
    webView();
    view()->addSubview(m_webContent);
    view()->setNeedsLayout();
}

platform::WebView *QXOutLinkViewController::webView()
{
    if (m_webView)
        return m_webView;
    m_webView = PageWebView::make(kPageClass, PageScripts::applicationName, this);
    m_webView->setBounces(false);
    m_webView->setScrollEnabled(false);
    m_webContent = new platform::WebContentView(m_webView);
    m_webContent->setBackgroundColor(Qt::white);
    return m_webView;
}

// The jump entry goes into the loaded page's own local storage as its document is made; the page
// shown before has no storage (a blank page) or another origin's. An HTML text has no storage.
void QXOutLinkViewController::configWebView()
{
    webView()->setScrollEnabled(m_scrollEnabled);
    // Every cookie in the shared store is copied into the page's store before either load below
    // starts, each with an empty completion. A web view without a cookie store skips this.
    if (platform::WebCookieStore *pageStore = webView()->cookieStore()) {
        for (const QNetworkCookie &cookie : platform::CookieStore::shared()->cookies())
            pageStore->setCookie(cookie, [] {});
    }
    if (!m_htmlStr.isEmpty()) {
        webView()->loadHTMLString(m_htmlStr);
        return;
    }
    const QUrl address(addingLegacyPercentEscapes(m_urlStr));
    // An address that is empty or malformed after escaping is only logged; nothing loads and the
    // page stays as it was.
    if (address.isEmpty() || !address.isValid()) {
        platform::log(QStringLiteral("In-app page: no address to load"));
        return;
    }
    webView()->load(address, PageScripts::jumpEntryScript);
}

void QXOutLinkViewController::backItemClicked()
{
    dismiss(true);
}
