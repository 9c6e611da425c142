/*
 * Turns QNetworkInformation's reports into the Status of one shared monitor, which emits
 * statusChanged only when the status that callers read changes. start() defers loading the system
 * backend until the first frame is painted. After that, system signals update m_systemStatus, and
 * a test override, while set, wins over it. A test reset clears the override and the monitoring
 * flag but keeps the system connections, whose slot then returns early until start() runs again.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace platform {

namespace {

Reachability::Status statusFrom(const QNetworkInformation *information)
{
    // Every reachability other than Unknown and Disconnected counts as reachable.
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return Reachability::Unknown;
    case QNetworkInformation::Reachability::Disconnected:
        return Reachability::NotReachable;
    default:
        break;
    }
    // Without transport-medium support, every reachable state reads as WiFi.
    if (information->supports(QNetworkInformation::Feature::TransportMedium)
        && information->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        return Reachability::ReachableViaWWAN;
    return Reachability::ReachableViaWiFi;
}

} // namespace

Reachability *Reachability::shared()
{
    static Reachability *instance = [] {
        auto *monitor = new Reachability;
        monitor->setParent(QCoreApplication::instance());
        // The reset leaves m_reported at Unknown without emitting, so the first report after a
        // restart is compared against Unknown.
        TestHooks::onReset([monitor] {
            monitor->m_override.reset();
            monitor->m_monitoring = false;
            monitor->m_systemStatus = Unknown;
            monitor->m_reported = Unknown;
        });
        return monitor;
    }();
    return instance;
}

void Reachability::start()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    // The system's network information comes from a plug-in that takes a while to load (it asks
    // the network service over D-Bus). It loads after the first frame, so a screen that starts
    // monitoring while it is built is shown first; until then the status is undetermined.
    FirstFrame::whenPainted(this, [this] { monitorSystem(); });
}

void Reachability::monitorSystem()
{
    if (!m_monitoring)
        return;
    // Static, so the backend load is tried once per process; a failure is not retried after a
    // reset and start().
    static bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!loaded) {
        log(QStringLiteral("reachability: no network information backend, the status stays undetermined"));
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    // UniqueConnection keeps a second monitorSystem() after a reset and restart from connecting
    // the slot twice.
    connect(information, &QNetworkInformation::reachabilityChanged, this, &Reachability::systemChanged,
            Qt::UniqueConnection);
    connect(information, &QNetworkInformation::transportMediumChanged, this, &Reachability::systemChanged,
            Qt::UniqueConnection);
    // Reads the current state at once instead of waiting for the first change signal.
    systemChanged();
}

bool Reachability::isMonitoring() const { return m_monitoring; }

Reachability::Status Reachability::status() const
{
    if (m_override)
        return *m_override;
    // A stopped monitor reports Unknown, whatever system status it last stored.
    return m_monitoring ? m_systemStatus : Unknown;
}

void Reachability::setStatusOverride(std::optional<Status> status)
{
    m_override = status;
    updateStatus();
}

void Reachability::systemChanged()
{
    if (!m_monitoring)
        return;
    m_systemStatus = statusFrom(QNetworkInformation::instance());
    updateStatus();
}

void Reachability::updateStatus()
{
    const Status current = status();
    // Setting an override equal to the status already reported emits nothing.
    if (current == m_reported)
        return;
    m_reported = current;
    emit statusChanged(current);
}

} // namespace platform
