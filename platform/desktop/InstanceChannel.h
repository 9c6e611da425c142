#pragma once

#include <QObject>
#include <QUrl>

#include <sys/types.h>
#include <unistd.h>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running instance per container: a later start hands its addresses (command-line
// arguments that parse as absolute URLs) to the running instance and ends; the running instance
// brings its window to the front and passes each address it receives to
// Application::handleOpenURL.
//
// The socket lies in a folder only the user can write: the user's runtime folder
// ($XDG_RUNTIME_DIR), or else a 0700 folder of our own in the temporary folder, or else, when
// another user holds that one's name, the container's tmp folder; a folder whose socket path
// would be too long for the kernel is passed over. A folder or
// socket that belongs to another user, or a folder that others may write, is refused, and so is
// every connection whose other end runs as another user: addresses carry authorisation codes.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Answers true when another instance of this user took the addresses (this process should end).
    bool forwardToRunningInstance(const QList<QUrl> &urls);
    // Starts listening for later starts; false, with a log line, when no private place is found.
    bool listen();

    static QList<QUrl> urlsFromArguments(const QStringList &arguments);
    // The address of one line a later start sent; invalid when the line is no absolute address.
    static QUrl urlFromMessageLine(const QByteArray &line);

    // The folder for the socket, made when it is our own fallback; empty when none is private.
    static QString privateFolder(uid_t user = ::getuid());
    // The socket of this container in that folder; empty when there is no private folder.
    static QString socketPath(uid_t user = ::getuid());
    // Why the path is no folder private to the user (a real folder, not a link, owned by the user,
    // that neither group nor others may write); empty when it is one.
    static QString folderRefusal(const QString &path, uid_t user);
    // Why the path is no socket of the user's; empty when it is one.
    static QString socketRefusal(const QString &path, uid_t user);

private:
    static QString temporaryFolder(uid_t user);
    static QString containerFolder(uid_t user);
    static bool fitsSocketPath(const QString &folder);
    static QString socketPathIn(const QString &folder);

    void acceptConnections();
    void readMessages(QLocalSocket *socket);
    QLocalServer *m_server = nullptr;
};

} // namespace platform
