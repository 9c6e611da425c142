#pragma once

#include "app/ui/BaseViewController.h"
#include "app/ui/ErrorView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/location/LocationManager.h"
#include "platform/kits/location/LocationManagerDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/web/WebContentView.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebNavigationDelegate.h"

#include <QPointer>
#include <QSet>
#include <QUrl>

namespace platform {
class LongPressRecognizer;
}
class WCQRCodeScanningVC;

// The web home: the school site's pages in one full-screen web view under a coloured status
// strip. It hands the login over to the pages (portal cookies, the page's local storage), reloads
// the start page on every sign-in, opens pushed pages and signs out when a page asks. Pages reach
// native code through its bridge; only the school's own pages are answered.
class PHomeViewController : public BaseViewController,
                            public platform::WebNavigationDelegate,
                            public platform::AlertViewDelegate,
                            public platform::LocationManagerDelegate
{
    Q_OBJECT
public:
    explicit PHomeViewController(QObject *parent = nullptr);
    ~PHomeViewController() override;

    platform::View *statusBar() const { return m_statusBar; }
    // Made on first call, with the view that holds it in the hierarchy.
    platform::WebView *webView();
    platform::JavascriptBridge *bridge() const { return m_bridge; }
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    QString statusColor() const { return m_statusColor; }
    void setStatusColor(const QString &color) { m_statusColor = color; }
    bool longClickSaveImgAble() const { return m_longClickSaveImgAble; }
    void setLongClickSaveImgAble(bool able) { m_longClickSaveImgAble = able; }
    // Made on first call.
    platform::LongPressRecognizer *longPress();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void createSubviews();
    void configCookies();
    void configWebView();
    void changeStatusColor(const QString &hex);
    // Local sign-out: no portal call is made.
    void logout();
    void clearCookies();
    // A push that arrived while the program was in front: asks before opening its page. One
    // question is shown at a time; it answers for the newest push.
    void loadNewWeb(const platform::Notification &notification);
    // The question shown for the pushes that arrived in front, if any.
    platform::AlertView *pushAlert() const { return m_pushAlert; }
    // A push the user opened: its page opens at once.
    void backloadNewWeb(const platform::Notification &notification);
    void errorViewButtonDidPress() override;

    // The bridge (set up once by viewDidLoad) and what only its handlers use.
    void configBridge();
    void quickLogin(const QVariant &href);
    void jump2Outlink(const QString &title, const QString &urlStr, const QString &color);
    void wechatLogin();
    void wechatAuthCodeCallback(const platform::Notification &notification);
    // Calls a handler the page registered, with {"result": value}.
    void callPageHandler(const QString &name, const QVariant &result);

    // The native services behind "getBDLocation", "scanQrCode" and "setLongClickSaveImg".
    platform::LocationManager *locationManager() const { return m_locationManager; }
    platform::LocationManager::Completion completionBlock() const { return m_completionBlock; }
    void initBlock();
    void initLocation();
    void getLocation();
    void scanQrCode();
    // The camera checks, then the scanner screen.
    void QRCodeScanVC(WCQRCodeScanningVC *scanner);
    // The top-most controller shown in the normal-level key window.
    platform::ViewController *getCurrentVC() const;
    void longPressed(const QPointF &location);
    // Loads an http(s) or data: image of at most 20 MB and writes it into the photo album.
    void saveImageToDiskWithUrl(const QString &address);

    // The address opened for a page link that contains "mqq".
    static QUrl supportChatURL();

    // platform::AlertViewDelegate
    void clickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex) override;

    // platform::WebNavigationDelegate, reached through the bridge for page navigations only
    platform::NavigationActionPolicy decidePolicyForNavigationAction(
        platform::WebView *webView, const platform::NavigationAction &action) override;
    void didFinishNavigation(platform::WebView *webView) override;
    void didFailNavigation(platform::WebView *webView, const QString &error) override;

private:
    void layoutPage(const QRectF &bounds);
    void observeNotifications();
    void observeLoginFlag();
    void loadPushedPage(const QUrl &url);
    void dismissPushAlert();
    void registerHandlers();
    void copyCookiesIntoWebView();
    QString requestBaseAddress() const;
    QString appInfoText() const;
    QString issueWechatState();
    void reportFirstStartPagePainted(platform::WebView *webView);

    QPointer<platform::View> m_statusBar;
    QPointer<platform::WebContentView> m_webContent;
    platform::WebView *m_webView = nullptr;
    QPointer<platform::JavascriptBridge> m_bridge;
    QUrl m_url;
    QPointer<platform::AlertView> m_pushAlert;
    // The start page of the last start-page load, and whether its first painting was logged.
    QUrl m_startPage;
    bool m_startPagePaintReported = false;
    QString m_statusColor;
    bool m_longClickSaveImgAble = false;
    platform::LongPressRecognizer *m_longPress = nullptr;
    platform::LocationManager *m_locationManager = nullptr;
    platform::LocationManager::Completion m_completionBlock;
    // States of the WeChat requests sent and not answered yet.
    QSet<QString> m_pendingWechatStates;
};
