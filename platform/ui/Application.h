#pragma once

#include "platform/ui/ApplicationDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace platform {

class Window;

// The application object: its delegate and launch, the windows and the key window, the icon
// badge, the status-bar style, opening addresses and the ordered exit.
class Application : public QObject
{
    Q_OBJECT
public:
    static inline const QString DidFinishLaunchingNotification =
        QStringLiteral("UIApplicationDidFinishLaunchingNotification");
    static inline const QString DidBecomeActiveNotification =
        QStringLiteral("UIApplicationDidBecomeActiveNotification");
    static inline const QString LaunchOptionsURLKey = QStringLiteral("UIApplicationLaunchOptionsURLKey");
    static inline const QString LaunchOptionsRemoteNotificationKey =
        QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");
    static inline const QString OpenURLOptionsSourceApplicationKey =
        QStringLiteral("UIApplicationOpenURLOptionsSourceApplicationKey");

    enum class State { Active, Inactive, Background };
    enum StatusBarStyle { StatusBarStyleDefault = 0, StatusBarStyleLightContent = 1,
                          StatusBarStyleDarkContent = 3 };

    static Application *shared();

    // The delegate is not owned; it must outlive the run.
    ApplicationDelegate *delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate *delegate) { m_delegate = delegate; }

    QVariantMap launchOptions() const { return m_launchOptions; }
    // The launch without an event loop: the delegate's launch; after it has returned, the
    // did-finish-launching notification; then the application becomes active. Answers the
    // delegate's answer.
    bool launch(const QVariantMap &launchOptions = {});
    // launch() followed by the event loop; answers the exit status.
    int run(const QVariantMap &launchOptions = {});
    State applicationState() const { return m_state; }
    void becomeActive();
    void resignActive();

    // An address handed to the program by another one (command line, single-instance socket).
    bool handleOpenURL(const QUrl &url, const QVariantMap &options = {});
    bool handleUserActivity(const UserActivity &activity);
    // Brings the key window to the person: restored when minimised, raised and activated
    // (a later start of the program asks for this).
    void bringToFront();

    qint64 applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(qint64 number);
    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style);
    // Portrait (1) always: the program runs upright.
    int statusBarOrientation() const { return 1; }
    QRectF statusBarFrame() const;

    // Opens an address through the desktop ("gio open", which finds the user's default program
    // of the scheme). Answers whether the address was handed on; the completion learns whether
    // a program took it, once the desktop has answered (later). Tests see every address in
    // openedURLs(); from the start of each test case the opener only records.
    bool openURL(const QUrl &url, const QVariantMap &options = {},
                 const std::function<void(bool)> &completion = {});
    // Whether some program handles the address's scheme: http, https, tel and mailto, and
    // the schemes registered with registerURLScheme().
    bool canOpenURL(const QUrl &url) const;
    void registerURLScheme(const QString &scheme);
    QList<QUrl> openedURLs() const { return m_openedURLs; }
    // An opener that answers at once.
    void setURLOpener(const std::function<bool(const QUrl &)> &opener);
    // An opener that answers through its callback, maybe later.
    using URLOpener = std::function<void(const QUrl &, const std::function<void(bool opened)> &answer)>;
    void setURLOpener(URLOpener opener) { m_opener = std::move(opener); }

    // Ends the program in order with the status: the user defaults are flushed at once, the rest
    // of the pending writes at the loop's exit.
    void exit(int status);
    // The status of a requested exit, if one was requested (tests).
    std::optional<int> requestedExitStatus() const { return m_exitStatus; }
    void setExitHandler(std::function<void(int)> handler) { m_exitHandler = std::move(handler); }

    // Every window, ordered by window level (lowest first), then by creation.
    QList<Window *> windows() const;
    Window *keyWindow() const;

    // Forgets the delegate, the launch, the badge, the style and the recorded addresses, and
    // makes opening and exiting record only (test isolation; the test harness calls it).
    void resetForTests();

signals:
    void applicationIconBadgeNumberChanged(qint64 number);
    void statusBarStyleChanged(int style);
    void keyWindowChanged(platform::Window *window);

private:
    friend class Window;
    Application();
    void addWindow(Window *window);
    void removeWindow(Window *window);
    void setKeyWindow(Window *window);

    ApplicationDelegate *m_delegate = nullptr;
    QVariantMap m_launchOptions;
    State m_state = State::Inactive;
    qint64 m_badgeNumber = 0;
    int m_statusBarStyle = StatusBarStyleDefault;
    QList<QUrl> m_openedURLs;
    QSet<QString> m_registeredSchemes;
    URLOpener m_opener;
    std::optional<int> m_exitStatus;
    std::function<void(int)> m_exitHandler;
    QList<Window *> m_windows;
    QPointer<Window> m_keyWindow;
};

} // namespace platform
