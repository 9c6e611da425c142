/*
 * A page screen with a coloured top bar, a status strip, a two-button capsule at the bar's right
 * and a web view below it, driven through a JavaScript bridge. loadView installs a layout view
 * that calls layoutPage with its bounds on each layout; viewDidLoad then builds the subviews and
 * configures the bridge, cookies and address. The web view and its content view are made on the
 * first call to webView() and reused after that; the content view is handed to
 * PageWebView::freeDetached in the destructor. Buttons, the menu and page handlers hold the screen
 * through QPointer, so a call arriving after the screen is gone does nothing.
 */
#include "app/web/OLMiniProgramStyleViewController.h"

#include "app/ui/UIColorExtension.h"
#include "app/web/PageWebView.h"
#include "app/web/KeyWindowNotch.h"
#include "app/web/LegacyPercentEscapes.h"
#include "app/web/PageLayoutView.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebCookieStore.h"
#include "platform/web/WebView.h"

namespace {

const QString kPageClass = QStringLiteral("OLMiniProgramStyleViewController");
const QString kThemeColor = QStringLiteral("#3dd187");

// Capsule geometry in points: 88 x 32, placed 10 from the bar's right edge and 7 above its bottom.
constexpr double kCapsuleWidth = 88;
constexpr double kCapsuleHeight = 32;
constexpr double kCapsuleRight = 10;
constexpr double kCapsuleBottom = 7;
// 103 is more than the capsule's 98-point reach from the right edge (10 + 88), and layoutPage
// takes the same margin from both sides.
constexpr double kTitleLeft = 103;

// The phone's agent text for the configured system version, with the application's name.
QString applicationNameForUserAgent()
{
    QString version = platform::Configuration::instance().systemVersion();
    // Dots become underscores, so a version of 16.2 is written as 16_2 in the agent text.
    version.replace(u'.', u'_');
    return QStringLiteral("Mozilla/5.0 (iPhone; CPU iPhone OS %1 like Mac OS X) AppleWebKit/604.4.7 "
                          "(KHTML, like Gecko) Mobile/15C153 KOVA-IOS iphone")
        .arg(version);
}

} // namespace

OLMiniProgramStyleViewController::OLMiniProgramStyleViewController(QObject *parent)
    : ViewController(parent)
{
}

OLMiniProgramStyleViewController::~OLMiniProgramStyleViewController()
{
    PageWebView::freeDetached(m_webContent);
}

double OLMiniProgramStyleViewController::naviBarHeight()
{
    // Switches on the main screen's mode height in pixels: the first two listed heights give 103
    // points, the next six give 88, and any other height gives 64.
    const int height = platform::Screen::mainScreen().currentModeSize().height();
    switch (height) {
    case 2556:
    case 2796:
        return 103;
    case 2436:
    case 1792:
    case 2688:
    case 2340:
    case 2532:
    case 2778:
        return 88;
    default:
        return 64;
    }
}

void OLMiniProgramStyleViewController::loadView()
{
    // layoutPage runs on each layout pass of the view, with the view's bounds.
    setView(PageLayoutView::forScreen(this, [this](const QRectF &bounds) { layoutPage(bounds); }));
}

void OLMiniProgramStyleViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    createSubviews();
    configWebView();
}

void OLMiniProgramStyleViewController::createSubviews()
{
    view()->setBackgroundColor(colorWithHexString(QStringLiteral("#f7f7f7")));

    m_naviBar = new platform::View;
    // A colour set in m_naviColor before the view loads replaces the theme colour; a null text
    // falls back to the theme.
    m_naviBar->setBackgroundColor(colorWithHexString(m_naviColor.isNull() ? kThemeColor : m_naviColor));
    view()->addSubview(m_naviBar);

    m_statusBar = new platform::View;
    m_statusBar->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_statusBar);

    m_capsule = new platform::View;
    m_capsule->setCornerRadius(16);
    m_capsule->setClipsToBounds(true);
    m_capsule->setBackgroundColor(colorWithHexString(QStringLiteral("#000000"), 0.1));
    m_naviBar->addSubview(m_capsule);

    m_separator = new platform::View;
    m_separator->setBackgroundColor(Qt::white);
    m_capsule->addSubview(m_separator);

    QPointer<OLMiniProgramStyleViewController> self(this);
    m_leftButton = new platform::Button;
    m_leftButton->setImage(platform::Image::named(QStringLiteral("mini_style_navi_other")));
    m_capsule->addSubview(m_leftButton);
    // Taps reach the menu through the control's event stream; the screen is held weakly, so a tap
    // after its destruction is ignored.
    platform::controlEvents(m_leftButton.data(), &platform::Control::tapped).subscribe(this, [self](const QVariant &) {
        if (self)
            self->showMenu();
    });

    m_closeButton = new platform::Button;
    m_closeButton->setImage(platform::Image::named(QStringLiteral("mini_style_navi_close")));
    m_closeButton->addAction([self] {
        if (self)
            self->backItemClicked();
    });
    m_capsule->addSubview(m_closeButton);

    m_titleLabel = new platform::Label;
    m_titleLabel->setText(m_titleStr);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setFont(platform::Font::systemFont(16));
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_naviBar->addSubview(m_titleLabel);

    // Called for its effect: it makes m_webView and m_webContent, and the content view is added on
    // the next line.
    webView();
    view()->addSubview(m_webContent);
    // Asks for a layout, so layoutPage places the new subviews.
    view()->setNeedsLayout();
}

// The title keeps its 103-point left margin and stays centred on the bar, which keeps it clear
// of the capsule on every width.
void OLMiniProgramStyleViewController::layoutPage(const QRectF &bounds)
{
    // The layout view exists from loadView on, so a layout can run before createSubviews; until
    // the bar exists nothing is placed.
    if (!m_naviBar)
        return;
    const double barHeight = naviBarHeight();
    m_naviBar->setFrame(QRectF(0, 0, bounds.width(), barHeight));
    // The status strip is 44 points high on notched screens and 20 otherwise, whatever the bar
    // height.
    m_statusBar->setFrame(QRectF(0, 0, bounds.width(), keyWindowHasNotch() ? 44 : 20));

    // For a width of 375 and a bar of 88 the capsule lies at x 277 (375 - 10 - 88), y 49 (88 - 7 -
    // 32), 88 x 32.
    const QRectF capsule(bounds.width() - kCapsuleRight - kCapsuleWidth, barHeight - kCapsuleBottom - kCapsuleHeight,
                         kCapsuleWidth, kCapsuleHeight);
    m_capsule->setFrame(capsule);
    // Each half is 43.75 wide: left button 0 to 43.75, separator 43.75 to 44.25 (20 high from y
    // 6), close button 44.25 to 88.
    const double middle = kCapsuleWidth / 2;
    m_separator->setFrame(QRectF(middle - 0.25, (kCapsuleHeight - 20) / 2, 0.5, 20));
    m_leftButton->setFrame(QRectF(0, 0, middle - 0.25, kCapsuleHeight));
    m_closeButton->setFrame(QRectF(middle + 0.25, 0, middle - 0.25, kCapsuleHeight));

    const double titleHeight = m_titleLabel->intrinsicContentSize().height();
    // At a width of 375 the title runs from 103 to 272 (169 wide), centred on the capsule's
    // height; below a width of 206 it shrinks to 0.
    const double titleWidth = qMax(0.0, bounds.width() - 2 * kTitleLeft);
    m_titleLabel->setFrame(QRectF(kTitleLeft, capsule.center().y() - titleHeight / 2, titleWidth, titleHeight));

    // The web content fills the rest below the bar; its height is clamped at 0 when the bounds are
    // shorter than the bar.
    m_webContent->setFrame(QRectF(0, barHeight, bounds.width(), qMax(0.0, bounds.height() - barHeight)));
}

platform::WebView *OLMiniProgramStyleViewController::webView()
{
    if (m_webView)
        return m_webView;
    // Made only once; every later call, including the ones from createSubviews and configWebView,
    // answers the same view.
    m_webView = PageWebView::make(kPageClass, applicationNameForUserAgent(), this);
    m_webView->setBounces(false);
    m_webContent = new platform::WebContentView(m_webView);
    m_webContent->setBackgroundColor(Qt::white);
    return m_webView;
}

void OLMiniProgramStyleViewController::configWebView()
{
    // A static call that turns logging on for the bridges; what they log passes the masker set
    // with JavascriptBridge::setLogMasker, if one is set.
    platform::JavascriptBridge::enableLogging(true);
    m_bridge = new platform::JavascriptBridge(webView(), this);
    m_bridge->setWebViewDelegate(this);

    QPointer<OLMiniProgramStyleViewController> self(this);
    m_bridge->registerHandler(QStringLiteral("closeOutLinkPage"),
                              [self](const QVariantMap &, const platform::JavascriptBridge::Reply &) {
                                  if (self)
                                      self->backItemClicked();
                              });
    m_bridge->registerHandler(QStringLiteral("changeStatusColor"),
                              [self](const QVariantMap &data, const platform::JavascriptBridge::Reply &) {
                                  if (self)
                                      self->changeStatusColor(platform::describe(data.value(QStringLiteral("color"))));
                              });

    // Each cookie of the shared store is copied into the page's store before loading, so the first
    // request carries them; without a page store nothing is copied.
    if (platform::WebCookieStore *pageStore = webView()->cookieStore()) {
        for (const QNetworkCookie &cookie : platform::CookieStore::shared()->cookies())
            pageStore->setCookie(cookie);
    }
    // Escaped first, so a plain-text address with blanks or characters outside ASCII still parses
    // as a URL.
    const QUrl address(addingLegacyPercentEscapes(m_urlStr));
    // An empty m_urlStr ends here with a log line, and no page is loaded.
    if (address.isEmpty() || !address.isValid()) {
        platform::log(QStringLiteral("Mini-program page: no address to load"));
        return;
    }
    // The address comes from a page: like every page-given address, only a web page is opened,
    // never a local file or another program's scheme.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        platform::log(QStringLiteral("Mini-program page: refused to open a \"%1:\" address, only http and https")
                          .arg(scheme.left(32)));
        return;
    }
    webView()->load(address);
}

void OLMiniProgramStyleViewController::showMenu()
{
    QPointer<OLMiniProgramStyleViewController> self(this);
    const platform::PopoverMenuItem reload{QStringLiteral("   刷新"), QImage(), [self] {
                                             if (self)
                                                 self->webView()->reload();
                                         }};
    // The menu holds the single reload item and is built with the left capsule button; the
    // selection closes it.
    auto *menu = new platform::PopoverMenu({reload}, 80, m_leftButton);
    menu->setMenuColor(Qt::white);
    menu->setSeparatorColor(Qt::white);
    menu->setMaxVisibleRows(5);
    menu->setOffset(10);
    menu->setTextColor(platform::kGrayColor);
    menu->setTextFont(platform::Font::boldSystemFont(14));
    menu->setRowHeight(44);
    menu->setDismissOnSelected(true);
    menu->setDismissOnTouchOutside(true);
    menu->show();
}

void OLMiniProgramStyleViewController::backItemClicked()
{
    // Dismisses animated; both the close button and the page's "closeOutLinkPage" handler end
    // here.
    dismiss(true);
}

void OLMiniProgramStyleViewController::changeStatusColor(const QString &hex)
{
    // Colour requests that arrive before the strip exists are dropped.
    if (m_statusBar)
        m_statusBar->setBackgroundColor(colorWithHexString(hex));
}
