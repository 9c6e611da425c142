#pragma once

#include <QHash>
#include <QWebEnginePage>
#include <functional>

namespace platform {

// The engine page behind a WebView: hands every navigation to the view for its policy, opens no
// new windows, shows none of the page's dialogs (alert, confirm, prompt) and writes the page's
// console messages and script errors to the program's log.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NavigationPolicy = std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)>;
    // Turns a console message into the text the log may show (to hide secret values).
    using ConsoleMasker = std::function<QString(const QString &message)>;

    // A page may write to its console without end: only this many messages of one document are
    // logged, and how many more there were once the page is left.
    static constexpr int kLoggedConsoleMessages = 50;

    WebPage(QWebEngineProfile *profile, NavigationPolicy policy, QObject *parent = nullptr);
    ~WebPage() override;

    // Class-wide, for every page.
    static void setConsoleMasker(ConsoleMasker masker);

    // Calls `painted` once the document shown now has been drawn into a frame: after the
    // second animation frame, which a page only gets while it is shown. Lost when another
    // document replaces it first.
    void whenPainted(std::function<void()> painted);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    // Answered at once as if dismissed: the alert returns, confirm answers false, prompt null.
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void reportUnloggedConsoleMessages();

    bool takePaintedReport(const QString &message);
    void reportUnshownDialog(const QString &kind);

    NavigationPolicy m_policy;
    // Frame probes waiting for their report, by number.
    QHash<quint64, std::function<void()>> m_paintProbes;
    quint64 m_nextPaintProbe = 1;
    int m_consoleMessages = 0;   // of the document shown now
    bool m_dialogReported = false; // for the document shown now
};

} // namespace platform
