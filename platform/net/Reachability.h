#pragma once

#include <QObject>
#include <optional>

namespace platform {

// The shared network-reachability monitor over QNetworkInformation. Until start() and its
// first report the status is Unknown, which callers treat as reachable; only NotReachable
// means that there is no network.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    Q_ENUM(Status)

    static Reachability *shared();

    // Starts following the system's network state (again after a test reset). Idempotent.
    void start();
    bool isMonitoring() const;

    Status status() const;
    bool isReachable() const { return status() != NotReachable; }

    // Tests: pins the status (the system's reports are then ignored); nullopt unpins it.
    void setStatusOverride(std::optional<Status> status);

signals:
    void statusChanged(platform::Reachability::Status status);

private:
    Reachability() = default;
    void monitorSystem();
    void systemChanged();
    void updateStatus();

    bool m_monitoring = false;
    Status m_systemStatus = Unknown;
    std::optional<Status> m_override;
    Status m_reported = Unknown;
};

} // namespace platform
