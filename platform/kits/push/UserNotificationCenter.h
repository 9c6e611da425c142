#pragma once

#include "platform/kits/push/NotificationRequest.h"
#include "platform/kits/push/UserNotification.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace platform {

class UserNotificationCenterDelegate;

// The notification centre: shows notifications on the desktop through the freedesktop
// notification service on the session bus, hands the user's activation back to its delegate, and
// carries the application's icon badge to the desktop's launcher where it has a place for one.
//
// A notification that arrives while the application is in the foreground goes to the delegate,
// whose presentation options decide whether it is shown. In the background it is shown at once.
// When no notification service answers, the log says so once and nothing is shown.
//
// The service's bus name is the configuration value "desktopNotificationService" (default
// "org.freedesktop.Notifications").
class UserNotificationCenter : public QObject
{
    Q_OBJECT
public:
    static UserNotificationCenter *current();

    explicit UserNotificationCenter(QObject *parent = nullptr);
    ~UserNotificationCenter() override;

    // Not owned; when it is a QObject, calls stop once it is destroyed.
    void setDelegate(UserNotificationCenterDelegate *delegate);
    UserNotificationCenterDelegate *delegate() const;

    // Delivers the notification. `reached` tells, after this returns, whether it reached the user:
    // shown on the desktop, or handed to the delegate in the foreground.
    void add(const NotificationRequest &request, std::function<void(bool reached)> reached = {});

    // Shown notifications that the user has not yet activated or closed.
    QList<UserNotification> deliveredNotifications() const;

    // How the centre tells whether the application is in the foreground; by default the Qt
    // application state is active.
    void setForegroundProbe(std::function<bool()> probe);

    static QString serviceName();

signals:
    // The centre is done with a notification it was given: it was not shown (presented in the
    // foreground without an alert, or no service answered), or it was shown and then closed or
    // activated. What the notification showed (its media) may go.
    void notificationFinished(const QString &identifier);

private slots:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void present(const UserNotification &notification, int options, std::function<void(bool)> reached);
    void show(const UserNotification &notification, std::function<void(bool)> reached);
    void listenTo(const QString &service);
    void publishBadge(qint64 count);
    void logOnce(const QString &line);
    bool isShown(const QString &identifier) const;

    UserNotificationCenterDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    std::function<bool()> m_isForeground;
    QHash<uint, UserNotification> m_shown;
    QSet<QString> m_listenedServices;
    bool m_loggedNoService = false;
};

} // namespace platform
