#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace testsupport {

// A desktop notification service on the session bus, under a bus name of its own (so that tests
// running side by side never meet), that records what it is asked to show and can activate it.
// Point the program at it with the configuration value "desktopNotificationService" = name().
class NotificationServiceStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    NotificationServiceStandIn();
    ~NotificationServiceStandIn() override;

    // False when no session bus is there (the test then has nothing to talk to).
    bool isRunning() const { return m_running; }
    QString name() const { return m_name; }

    QList<Shown> shown() const { return m_shown; }
    // The user activates a shown notification (action "default") or another of its actions.
    void invoke(uint id, const QString &actionKey = QStringLiteral("default"));
    // The user closes a shown notification.
    void close(uint id);
    // Launcher counts that programs published ("count" of the launcher entry's update).
    QList<qint64> launcherCounts() const { return m_launcherCounts; }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private slots:
    void launcherUpdate(const QString &appUri, const QVariantMap &properties);

private:
    QDBusConnection m_connection;
    QString m_name;
    bool m_running = false;
    QList<Shown> m_shown;
    QList<qint64> m_launcherCounts;
};

} // namespace testsupport
