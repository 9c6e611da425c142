// The floor of the signed-in start figure: a bare web view with a web channel, the same size as
// the web home's page, loading the school page named on the command line. Writes "start page
// painted" to standard error once the page has been drawn into a frame (the second animation
// frame after the load, as the program judges its own start page).
#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>

namespace {

const char kPainted[] = "start page painted";

class FloorPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        if (message != QLatin1String(kPainted) || m_reported)
            return;
        m_reported = true;
        std::fprintf(stderr, "%s\n", kPainted);
        std::fflush(stderr);
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: signed_in_start_floor PAGE-ADDRESS\n");
        return 2;
    }
    QWebEngineView view;
    auto *page = new FloorPage(&view);
    QWebChannel channel;
    QObject bridge;
    channel.registerObject(QStringLiteral("bridge"), &bridge);
    page->setWebChannel(&channel);
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelScript.open(QIODevice::ReadOnly)) {
        QWebEngineScript script;
        script.setSourceCode(QString::fromUtf8(channelScript.readAll()));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        page->scripts().insert(script);
    }
    view.setPage(page);
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page](bool) {
        page->runJavaScript(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                           " console.debug('%1'); }); });")
                                .arg(QLatin1String(kPainted)),
                            QWebEngineScript::ApplicationWorld);
    });
    // The web home's page area on the default screen: below the 44-point status area, above the
    // 34-point bottom inset.
    view.resize(375, 812 - 44 - 34);
    view.show();
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
