#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>

namespace platform {

namespace {

// gio opens an address with the default program of its scheme that the user's mimeapps.list
// names, and says when there is none; xdg-open's generic mode takes a scheme with digits (the
// messenger's reply scheme) for a file name.
void openWithDesktop(const QUrl &url, const std::function<void(bool)> &answer)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        answer(QDesktopServices::openUrl(url));
        return;
    }
    auto *process = new QProcess(qApp);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        answer(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        answer(false);
    });
    process->start(gio, {QStringLiteral("open"), QString::fromUtf8(url.toEncoded())});
}

void quitLoop(int status)
{
    // From inside the loop (or a loop nested in it) at once: the end does not wait behind the
    // work already queued, of which a busy program may have much. Before the loop runs, queued,
    // so that the exit still ends it.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(status);
        return;
    }
    QMetaObject::invokeMethod(qApp, [status] { QCoreApplication::exit(status); },
                              Qt::QueuedConnection);
}


} // namespace

Application::Application()
    : m_opener(openWithDesktop)
    , m_exitHandler(quitLoop)
{
}

Application *Application::shared()
{
    static Application *instance = [] {
        // Every test case after the first starts with an application that only records what it
        // would open or end; the first one starts with a new one anyway.
        TestHooks::onReset([] { Application::shared()->resetForTests(); });
        return new Application;
    }();
    return instance;
}

void Application::resetForTests()
{
    m_delegate = nullptr;
    m_launchOptions.clear();
    m_state = State::Inactive;
    m_badgeNumber = 0;
    m_statusBarStyle = StatusBarStyleDefault;
    m_openedURLs.clear();
    m_registeredSchemes.clear();
    setURLOpener([](const QUrl &) { return true; });
    m_exitStatus.reset();
    m_exitHandler = [](int) {};
    m_keyWindow = nullptr;
}

bool Application::launch(const QVariantMap &launchOptions)
{
    m_launchOptions = launchOptions;
    bool answer = true;
    if (m_delegate)
        answer = m_delegate->didFinishLaunching(launchOptions);
    else
        log(QStringLiteral("Application: launched without a delegate"));
    NotificationCenter::defaultCenter()->post(DidFinishLaunchingNotification, QVariant(),
                                              launchOptions);
    becomeActive();
    return answer;
}

int Application::run(const QVariantMap &launchOptions)
{
    launch(launchOptions);
    return QApplication::exec();
}

void Application::becomeActive()
{
    m_state = State::Active;
    if (m_delegate)
        m_delegate->didBecomeActive();
    NotificationCenter::defaultCenter()->post(DidBecomeActiveNotification);
}

void Application::resignActive()
{
    m_state = State::Inactive;
    if (m_delegate)
        m_delegate->willResignActive();
}

bool Application::handleOpenURL(const QUrl &url, const QVariantMap &options)
{
    if (!url.isValid()) {
        log(QStringLiteral("Application: refused an invalid opened address"));
        return false;
    }
    return m_delegate ? m_delegate->openURL(url, options) : false;
}

bool Application::handleUserActivity(const UserActivity &activity)
{
    return m_delegate ? m_delegate->continueUserActivity(activity) : false;
}

void Application::bringToFront()
{
    Window *window = keyWindow();
    if (!window || window->isHidden())
        return;
    // Qt asks the window manager to activate only a mapped window: a minimised one is mapped again.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void Application::setApplicationIconBadgeNumber(qint64 number)
{
    m_badgeNumber = number;
    emit applicationIconBadgeNumberChanged(number);
}

void Application::setStatusBarStyle(int style)
{
    m_statusBarStyle = style;
    emit statusBarStyleChanged(style);
}

QRectF Application::statusBarFrame() const
{
    const Screen screen = Screen::mainScreen();
    return QRectF(0, 0, screen.bounds().width(), screen.statusBarHeight());
}

void Application::setURLOpener(const std::function<bool(const QUrl &)> &opener)
{
    m_opener = [opener](const QUrl &url, const std::function<void(bool)> &answer) { answer(opener(url)); };
}

bool Application::openURL(const QUrl &url, const QVariantMap &options,
                          const std::function<void(bool)> &completion)
{
    Q_UNUSED(options);
    const QString scheme = url.scheme();
    auto finish = [scheme, completion](bool opened) {
        if (!opened)
            log(QStringLiteral("Application: could not open an address with the scheme \"%1\"").arg(scheme));
        if (completion)
            completion(opened);
    };
    if (!url.isValid() || scheme.isEmpty() || !m_opener) {
        finish(false);
        return false;
    }
    m_openedURLs.append(url);
    // An opener that answers at once gives its answer here too; a later one is answered true.
    auto answered = std::make_shared<std::optional<bool>>();
    m_opener(url, [answered, finish](bool opened) {
        *answered = opened;
        finish(opened);
    });
    return answered->value_or(true);
}

bool Application::canOpenURL(const QUrl &url) const
{
    static const QSet<QString> known = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("tel"), QStringLiteral("mailto")};
    const QString scheme = url.scheme().toLower();
    return !scheme.isEmpty() && (known.contains(scheme) || m_registeredSchemes.contains(scheme));
}

void Application::registerURLScheme(const QString &scheme)
{
    m_registeredSchemes.insert(scheme.toLower());
}

void Application::exit(int status)
{
    m_exitStatus = status;
    log(QStringLiteral("Application: exit with status %1").arg(status));
    // What was stored reaches its file before anything ends, whatever the exit handler does.
    UserDefaults::standard()->synchronize();
    if (m_exitHandler)
        m_exitHandler(status);
}

QList<Window *> Application::windows() const
{
    QList<Window *> sorted = m_windows;
    std::stable_sort(sorted.begin(), sorted.end(), [](Window *a, Window *b) {
        return a->windowLevel() < b->windowLevel();
    });
    return sorted;
}

Window *Application::keyWindow() const { return m_keyWindow.data(); }

void Application::addWindow(Window *window)
{
    if (!m_windows.contains(window))
        m_windows.append(window);
}

void Application::removeWindow(Window *window)
{
    m_windows.removeAll(window);
    if (m_keyWindow == window)
        setKeyWindow(nullptr);
}

void Application::setKeyWindow(Window *window)
{
    if (m_keyWindow == window)
        return;
    m_keyWindow = window;
    emit keyWindowChanged(window);
}

} // namespace platform
