#pragma once

#include <QWebEnginePage>
#include <functional>

namespace platform {

// The engine page behind a WebView: hands every navigation to the view for its policy.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NavigationPolicy = std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)>;

    WebPage(QWebEngineProfile *profile, NavigationPolicy policy, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    NavigationPolicy m_policy;
};

} // namespace platform
