#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebContentView.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebNavigationDelegate.h"

#include <QPointer>


// An outside page shown full screen in the style of a messenger mini-program: a coloured top
// bar with the title and a capsule holding a menu button (one entry: reload) and a close
// button. The page has a bridge of its own with two handlers: close the screen and colour the
// status area. The parameters are read once, when the view loads.
class OLMiniProgramStyleViewController : public platform::ViewController, public platform::WebNavigationDelegate
{
    Q_OBJECT
public:
    explicit OLMiniProgramStyleViewController(QObject *parent = nullptr);
    ~OLMiniProgramStyleViewController() override;

    platform::JavascriptBridge *bridge() const { return m_bridge; }
    platform::View *statusBar() const { return m_statusBar; }
    // Made on first call, with the view that holds it in the hierarchy.
    platform::WebView *webView();
    platform::Button *leftButton() const { return m_leftButton; }
    platform::Button *closeButton() const { return m_closeButton; }
    platform::View *naviBar() const { return m_naviBar; }
    platform::View *capsule() const { return m_capsule; }
    platform::Label *titleLabel() const { return m_titleLabel; }

    QString urlStr() const { return m_urlStr; }
    void setUrlStr(const QString &url) { m_urlStr = url; }
    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString &title) { m_titleStr = title; }
    // Hex text of the top bar's colour; the theme colour while it is not set (null).
    QString naviColor() const { return m_naviColor; }
    void setNaviColor(const QString &color) { m_naviColor = color; }

    // The top bar's height for the main screen's current display mode.
    static double naviBarHeight();

    void loadView() override;
    void viewDidLoad() override;
    void createSubviews();
    void configWebView();
    void showMenu();
    void backItemClicked();
    void changeStatusColor(const QString &hex);

private:
    void layoutPage(const QRectF &bounds);

    QString m_urlStr;
    QString m_titleStr;
    QString m_naviColor;
    QPointer<platform::JavascriptBridge> m_bridge;
    QPointer<platform::View> m_naviBar;
    QPointer<platform::View> m_statusBar;
    QPointer<platform::View> m_capsule;
    QPointer<platform::View> m_separator;
    QPointer<platform::Button> m_leftButton;
    QPointer<platform::Button> m_closeButton;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::WebContentView> m_webContent;
    platform::WebView *m_webView = nullptr;
};
