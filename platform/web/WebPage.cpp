#include "platform/web/WebPage.h"

#include "platform/foundation/Log.h"

namespace platform {

namespace {

WebPage::ConsoleMasker &consoleMasker()
{
    static WebPage::ConsoleMasker masker;
    return masker;
}

QString levelName(QWebEnginePage::JavaScriptConsoleMessageLevel level)
{
    switch (level) {
    case QWebEnginePage::InfoMessageLevel: return QStringLiteral("info");
    case QWebEnginePage::WarningMessageLevel: return QStringLiteral("warning");
    default: return QStringLiteral("error");
    }
}

// Scripts are named by their address; its query and user part may carry secrets.
QString scriptName(const QString &sourceID)
{
    return QUrl(sourceID).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

constexpr int kLongestMessage = 2000;

} // namespace

WebPage::WebPage(QWebEngineProfile *profile, NavigationPolicy policy, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_policy(std::move(policy))
{
    connect(this, &QWebEnginePage::loadStarted, this, &WebPage::reportUnloggedConsoleMessages);
}

WebPage::~WebPage()
{
    reportUnloggedConsoleMessages();
}

void WebPage::setConsoleMasker(ConsoleMasker masker)
{
    consoleMasker() = std::move(masker);
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return m_policy ? m_policy(url, type, isMainFrame) : true;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    if (++m_consoleMessages > kLoggedConsoleMessages)
        return;
    const QString shown = consoleMasker() ? consoleMasker()(message.left(kLongestMessage)) : message.left(kLongestMessage);
    log(QStringLiteral("Page console (%1) %2:%3: %4").arg(levelName(level), scriptName(sourceID)).arg(lineNumber).arg(shown));
}

void WebPage::reportUnloggedConsoleMessages()
{
    if (m_consoleMessages > kLoggedConsoleMessages)
        log(QStringLiteral("Page console: %1 more messages of the page were not logged")
                .arg(m_consoleMessages - kLoggedConsoleMessages));
    m_consoleMessages = 0;
}

} // namespace platform
