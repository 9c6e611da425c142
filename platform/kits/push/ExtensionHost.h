#pragma once

#include "platform/kits/push/NotificationContent.h"
#include "platform/kits/push/NotificationMediaStore.h"
#include "platform/kits/push/NotificationRequest.h"

#include <QObject>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace platform {

// Runs notifications through the notification service plug-in, each in an extension host process
// of its own: the host gets the request, and at the deadline (the configuration value
// "notificationExtensionDeadline" in seconds, default 30, on the platform clock, counted from
// run()) is told that time is up. The plug-in's delivered content comes back; a plug-in that fails
// to load, crashes, delivers nothing readable or still hangs 5 s after the deadline gets its host
// ended, and the unchanged content comes back. Either way exactly once, after run() has returned.
//
// At most MaximumRunningHosts hosts run at a time; later requests wait for a free host, and one
// still waiting at its deadline is shown unchanged without a host.
//
// The host program and the plug-in are the configuration values "notificationExtensionHost" and
// "notificationExtension", by default Zanq_p_exthost and libZanq_p_ns.so next to the program.
// A host starts with only its standard input, output and error open and a minimal environment
// (none of the program's secrets), in a private folder of this object's own under
// <container>/Library/Caches/ExtensionHost. Each request's host writes into a folder of its own
// there (its temporary folder), which takes the media the plug-in downloads. When the delivered
// content shows media from it, the folder stays until releaseMedia() (the notification was not
// shown, or was closed or opened), within the bound of NotificationMediaStore: past it the oldest
// media go first. Otherwise the folder goes as the request ends. The private folder is removed
// when this object is destroyed or the application quits, and folders left by a program that
// ended otherwise are removed when the next one makes its extension host. The hosts' log lines are
// copied into the program's log.
class ExtensionHost : public QObject
{
    Q_OBJECT
public:
    using Delivered = std::function<void(const NotificationContent &content)>;

    static constexpr double GraceSeconds = 5;
    static constexpr int MaximumRunningHosts = 3;

    explicit ExtensionHost(QObject *parent = nullptr);
    ~ExtensionHost() override;

    void run(const NotificationRequest &request, Delivered delivered);
    // The notification of this identifier no longer needs its media: they are removed.
    void releaseMedia(const QString &identifier);

    static double deadlineSeconds();
    static QString hostProgram();
    static QString plugin();
    // Where every extension host keeps its private folders.
    static QString foldersRoot();

    // Hosts started and not yet ended.
    int runningCount() const;
    // Requests waiting for a free host.
    int waitingCount() const;

private:
    QString privateFolder();
    void startWaiting();
    void endAll();

    std::unique_ptr<QTemporaryDir> m_folder;
    NotificationMediaStore m_media;
};

} // namespace platform
