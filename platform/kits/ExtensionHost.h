#pragma once

#include "platform/kits/NotificationContent.h"
#include "platform/kits/NotificationRequest.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace platform {

// Runs notifications through the notification service plug-in, each in an extension host process
// of its own: the host gets the request, and at the deadline (the configuration value
// "notificationExtensionDeadline" in seconds, default 30, on the platform clock) is told that
// time is up. The plug-in's delivered content comes back; a plug-in that fails to load, crashes,
// delivers nothing readable or still hangs 5 s after the deadline gets its host ended, and the
// unchanged content comes back. Either way exactly once, after run() has returned.
//
// The host program and the plug-in are the configuration values "notificationExtensionHost" and
// "notificationExtension", by default Zanq_p_exthost and libZanq_p_ns.so next to the program.
// Each host runs with a private temporary folder and container of this object's own, removed
// when it is destroyed, and its log lines are copied into the program's log.
class ExtensionHost : public QObject
{
    Q_OBJECT
public:
    using Delivered = std::function<void(const NotificationContent &content)>;

    static constexpr double GraceSeconds = 5;

    explicit ExtensionHost(QObject *parent = nullptr);
    ~ExtensionHost() override;

    void run(const NotificationRequest &request, Delivered delivered);

    static double deadlineSeconds();
    static QString hostProgram();
    static QString plugin();

    // Hosts still running.
    int runningCount() const;

private:
    QString privateFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace platform
