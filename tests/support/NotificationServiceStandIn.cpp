/*
 * Serves the desktop notifications interface on a private session-bus connection under a random
 * service name, records each Notify call, and sends ActionInvoked and NotificationClosed signals
 * on request. It also keeps the counts from launcher-entry Update signals sent by anyone. The
 * constructor registers the object, then the service name; the destructor undoes both in reverse
 * order, then drops its own handle before disconnecting.
 */
#include "support/NotificationServiceStandIn.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QUuid>

namespace testsupport {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

NotificationServiceStandIn::NotificationServiceStandIn()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin-") + uniqueSuffix())),
      m_name(QStringLiteral("org.zanq.test.Notifications.n") + uniqueSuffix())
{
    // The chain stops at the first failed step, so no service name is claimed without the object,
    // and m_running is true only if all three steps succeed.
    m_running = m_connection.isConnected() && m_connection.registerObject(kPath, this, QDBusConnection::ExportAllSlots)
        && m_connection.registerService(m_name);
    // An empty service and path match Update signals from any sender and any object.
    m_connection.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), this, SLOT(launcherUpdate(QString, QVariantMap)));
}

NotificationServiceStandIn::~NotificationServiceStandIn()
{
    const QString connectionName = m_connection.name();
    m_connection.unregisterService(m_name);
    m_connection.unregisterObject(kPath);
    // While this member still refers to the named connection, disconnectFromBus would leave it
    // open, so it is released first.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
}

void NotificationServiceStandIn::invoke(uint id, const QString &actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_connection.send(signal);
}

void NotificationServiceStandIn::close(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    signal << id << uint(2); // closed by the user
    m_connection.send(signal);
}

uint NotificationServiceStandIn::Notify(const QString &appName, uint, const QString &, const QString &summary,
                                        const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    // Ids count from 1 in order of arrival, so the third notification gets 3. replacesId is
    // ignored, so every call adds an entry.
    const uint id = uint(m_shown.size() + 1);
    m_shown.append({id, appName, summary, body, actions, hints});
    return id;
}

// Closing changes nothing, so shown() keeps every entry.
void NotificationServiceStandIn::CloseNotification(uint) {}

QStringList NotificationServiceStandIn::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

QString NotificationServiceStandIn::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

void NotificationServiceStandIn::launcherUpdate(const QString &, const QVariantMap &properties)
{
    // Properties without a count record 0.
    m_launcherCounts.append(properties.value(QStringLiteral("count")).toLongLong());
}

} // namespace testsupport
