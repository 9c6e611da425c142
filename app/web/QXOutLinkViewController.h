#pragma once

#include "platform/ui/ViewController.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebNavigationDelegate.h"

#include <QPointer>


// The in-app page: an HTML text or the page at an address, under the navigation bar of the
// navigation controller it is the root of, with a back button that closes that controller.
// The parameters are read once, when the view loads.
class QXOutLinkViewController : public platform::ViewController, public platform::WebNavigationDelegate
{
    Q_OBJECT
public:
    explicit QXOutLinkViewController(QObject *parent = nullptr);
    ~QXOutLinkViewController() override;

    // Made on first call, with the view that holds it in the hierarchy.
    platform::WebView *webView();
    platform::View *statusBar() const { return nullptr; }

    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString &title) { m_titleStr = title; }
    QString urlStr() const { return m_urlStr; }
    void setUrlStr(const QString &url) { m_urlStr = url; }
    // Wins over urlStr when it has at least one character.
    QString htmlStr() const { return m_htmlStr; }
    void setHtmlStr(const QString &html) { m_htmlStr = html; }
    QString statusColor() const { return m_statusColor; }
    void setStatusColor(const QString &color) { m_statusColor = color; }
    bool scrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

    void loadView() override;
    void viewDidLoad() override;
    void createSubviews();
    void configWebView();
    void backItemClicked();

private:
    QString m_titleStr;
    QString m_urlStr;
    QString m_htmlStr;
    QString m_statusColor;
    bool m_scrollEnabled = false;
    QPointer<platform::WebContentView> m_webContent;
    platform::WebView *m_webView = nullptr;
};
