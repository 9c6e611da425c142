#include "platform/web/WebPage.h"

#include "platform/foundation/Log.h"

#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <utility>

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

// A frame probe reports through the console from the program's own script world; the mark
// carries a number the page cannot know, so a page cannot report a frame in its stead.
const QString &paintedMark()
{
    static const QString mark = QStringLiteral("zanq-frame-painted-%1:").arg(QRandomGenerator::global()->generate64(), 0, 16);
    return mark;
}

} // namespace

WebPage::WebPage(QWebEngineProfile *profile, NavigationPolicy policy, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_policy(std::move(policy))
{
    // Pages never get a new window. Without a click the engine then refuses window.open before
    // making anything (it answers null); otherwise each call would build a page that is never
    // shown, and a page calling it in a loop stops answering.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(this, &QWebEnginePage::loadStarted, this, &WebPage::reportUnloggedConsoleMessages);
    // The document that would have reported is on its way out.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_paintProbes.clear();
        m_dialogReported = false;
    });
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

// What a click asks for (a link to another window, window.open) is made by the engine before
// it asks here; without a page to show it in, it is dropped once the view has heard its address
// (newWindowRequested).
QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    log(QStringLiteral("Web view: a page asked for a new window; none is opened"));
    return nullptr;
}

// A page's dialogs would stop its scripts until someone closes a window outside the screen;
// they are answered as if dismissed, and logged once a document, without their text.
void WebPage::javaScriptAlert(const QUrl &, const QString &)
{
    reportUnshownDialog(QStringLiteral("alert"));
}

bool WebPage::javaScriptConfirm(const QUrl &, const QString &)
{
    reportUnshownDialog(QStringLiteral("confirm"));
    return false;
}

bool WebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    reportUnshownDialog(QStringLiteral("prompt"));
    return false;
}

void WebPage::reportUnshownDialog(const QString &kind)
{
    if (std::exchange(m_dialogReported, true))
        return;
    log(QStringLiteral("Web view: the page's %1 was answered without showing it (as are its later dialogs)").arg(kind));
}

void WebPage::whenPainted(std::function<void()> painted)
{
    const quint64 probe = m_nextPaintProbe++;
    m_paintProbes.insert(probe, std::move(painted));
    runJavaScript(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                 " console.debug('%1%2'); }); });")
                      .arg(paintedMark())
                      .arg(probe),
                  QWebEngineScript::ApplicationWorld);
}

bool WebPage::takePaintedReport(const QString &message)
{
    if (!message.startsWith(paintedMark()))
        return false;
    bool ok = false;
    const quint64 probe = message.mid(paintedMark().size()).toULongLong(&ok);
    const std::function<void()> painted = ok ? m_paintProbes.take(probe) : std::function<void()>();
    if (painted)
        painted();
    return true;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    if (takePaintedReport(message))
        return;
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
