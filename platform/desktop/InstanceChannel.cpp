/*
 * Lets a later start of the program hand its addresses to the instance already running for the
 * same container, over a local socket. privateFolder picks the socket's folder: the runtime
 * folder, else a 0700 folder of its own in the temporary folder, else the container's tmp folder;
 * each must pass folderRefusal and fitsSocketPath. socketPathIn then names the socket after the
 * container's home. forwardToRunningInstance checks the socket's owner, connects, checks the
 * peer's user id and writes one encoded address per line. listen takes over a stale socket;
 * acceptConnections and readMessages check each peer, bring the window forward and pass every
 * valid line to Application::handleOpenURL.
 */
#include "platform/desktop/InstanceChannel.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace platform {

namespace {

// Bounds both the wait for a connection and the wait for the message to be written, so a hung
// instance cannot stall a later start for long.
constexpr int kConnectTimeoutMs = 500;
// Cap on bytes waiting unread on one connection; more than this and readMessages drops the
// connection.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

void channelLog(const QString &line)
{
    Log::write(QStringLiteral("InstanceChannel: ") + line);
}

// The file itself, not what a link points to.
std::optional<struct stat> statOf(const QString &path)
{
    struct stat status {};
    // Since lstat does not follow links, a link to a folder or socket reports as a link and then
    // fails the S_ISDIR or S_ISSOCK test.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

QString ownerRefusal(const struct stat &status, uid_t user)
{
    // Empty means accepted, as with every refusal function here: callers test isEmpty() to decide.
    return status.st_uid == user ? QString() : QStringLiteral("it belongs to user id %1").arg(status.st_uid);
}

// The user the other end of a local connection runs as, as the kernel saw it connect.
std::optional<uid_t> peerUserId(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // The length check makes sure the kernel filled the whole credentials record; anything shorter
    // counts as an unknown user.
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool isPeerOf(QLocalSocket *socket, uid_t user)
{
    const std::optional<uid_t> peer = peerUserId(socket->socketDescriptor());
    // An empty optional never equals a user id, so a peer whose credentials cannot be read is
    // refused as well.
    if (peer == user)
        return true;
    channelLog(peer ? QStringLiteral("refused a connection with user id %1").arg(*peer)
                    : QStringLiteral("refused a connection whose user is unknown"));
    return false;
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::folderRefusal(const QString &path, uid_t user)
{
    const std::optional<struct stat> status = statOf(path);
    // The message uses errno as lstat left it, since nothing in between sets it.
    if (!status)
        return QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(status->st_mode))
        return QStringLiteral("it is no folder");
    const QString owner = ownerRefusal(*status, user);
    if (!owner.isEmpty())
        return owner;
    // Only the permission bits are printed in octal: a folder of mode 040775 is refused as "mode
    // 0775" because its group may write it.
    if (status->st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("others may write it (mode %1)").arg(status->st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

QString InstanceChannel::socketRefusal(const QString &path, uid_t user)
{
    const std::optional<struct stat> status = statOf(path);
    if (!status)
        return QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISSOCK(status->st_mode))
        return QStringLiteral("it is no socket");
    // A socket's mode is not checked, only that it is a socket and the user owns it.
    return ownerRefusal(*status, user);
}

namespace {
// The folder when it is fit to hold the socket; else empty, with a log line.
QString acceptedFolder(const QString &folder, uid_t user)
{
    const QString refusal = InstanceChannel::folderRefusal(folder, user);
    if (!refusal.isEmpty()) {
        channelLog(QStringLiteral("refused the folder %1: %2").arg(folder, refusal));
        return {};
    }
    return folder;
}
} // namespace

// The folder of our own in the temporary folder; empty, with a log line, when it cannot be
// made or somebody else holds its name.
QString InstanceChannel::temporaryFolder(uid_t user)
{
    // mkdir makes it 0700 or fails on whatever is there, which is then checked like any folder.
    const QString own = QDir::tempPath() + QStringLiteral("/zanq-runtime-%1").arg(user);
    // A folder another user made under this name first fails the owner check in acceptedFolder,
    // and privateFolder then tries the container folder.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        channelLog(QStringLiteral("cannot make %1: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    return acceptedFolder(own, user);
}

// The container is the user's alone, so a folder in it cannot be taken by another user first.
QString InstanceChannel::containerFolder(uid_t user)
{
    const QString own = AppContainer::directory(QStringLiteral("tmp"));
    if (own.isEmpty())
        return {};
    return acceptedFolder(own, user);
}

QString InstanceChannel::privateFolder(uid_t user)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString refusal = folderRefusal(runtime, user);
        // A runtime folder that is private but too long is logged by fitsSocketPath itself, so
        // only a refusal is logged here.
        if (refusal.isEmpty() && fitsSocketPath(runtime))
            return runtime;
        if (!refusal.isEmpty())
            channelLog(QStringLiteral("the runtime folder %1 is not used: %2").arg(runtime, refusal));
    }
    // Order matters: the temporary folder is tried and made before the container folder, even when
    // its socket path turns out too long.
    for (const auto &candidate : {&InstanceChannel::temporaryFolder, &InstanceChannel::containerFolder}) {
        const QString folder = candidate(user);
        if (!folder.isEmpty() && fitsSocketPath(folder))
            return folder;
    }
    return {};
}

// The kernel takes socket addresses of at most 107 bytes: a longer path could not be listened
// on nor connected to, so such a folder is passed over.
bool InstanceChannel::fitsSocketPath(const QString &folder)
{
    const QString path = socketPathIn(folder);
    // The strict comparison leaves room for the terminating NUL in sun_path, so a path as long as
    // sun_path itself is refused.
    if (QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        return true;
    channelLog(QStringLiteral("the folder %1 is not used: the socket path %2 is longer than %3 bytes")
                   .arg(folder, path)
                   .arg(sizeof(sockaddr_un::sun_path) - 1));
    return false;
}

QString InstanceChannel::socketPathIn(const QString &folder)
{
    // The hash of the container's home gives containers in the same folder separate sockets; 16
    // hex digits keep the name short for the kernel's limit.
    const QByteArray home = AppContainer::home().toUtf8();
    return folder + QStringLiteral("/zanq-")
        + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16));
}

QString InstanceChannel::socketPath(uid_t user)
{
    // privateFolder may create the fallback folder as it goes, so asking for the path can leave a
    // folder behind.
    const QString folder = privateFolder(user);
    return folder.isEmpty() ? QString() : socketPathIn(folder);
}

QList<QUrl> InstanceChannel::urlsFromArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && argument.contains(QLatin1String("://")))
            urls << url;
    }
    return urls;
}

QUrl InstanceChannel::urlFromMessageLine(const QByteArray &line)
{
    // trimmed() drops the line end, "\r\n" as well as "\n", before the strict parse.
    const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

bool InstanceChannel::forwardToRunningInstance(const QList<QUrl> &urls)
{
    const QString path = socketPath();
    // No socket file means no instance to reach: false without trying to connect, and the caller
    // goes on as the running instance.
    if (path.isEmpty() || !statOf(path))
        return false;
    const QString refusal = socketRefusal(path, ::getuid());
    if (!refusal.isEmpty()) {
        channelLog(QStringLiteral("refused the socket %1: %2").arg(path, refusal));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    // The peer check proves the listening process runs as this user, which the file owner alone
    // does not.
    if (!socket.waitForConnected(kConnectTimeoutMs) || !isPeerOf(&socket, ::getuid()))
        return false;
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    socket.write(message);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool InstanceChannel::listen()
{
    const QString path = socketPath();
    if (path.isEmpty()) {
        channelLog(QStringLiteral("no private folder for the socket: later starts cannot reach this one"));
        return false;
    }
    // A path that exists but is another user's or no socket is refused here, before removeServer
    // below could delete it.
    if (statOf(path)) {
        const QString refusal = socketRefusal(path, ::getuid());
        if (!refusal.isEmpty()) {
            channelLog(QStringLiteral("refused the socket %1: %2").arg(path, refusal));
            return false;
        }
    }
    m_server = new QLocalServer(this);
    // The socket file is made accessible to this user only, on top of the folder checks and the
    // per-connection peer check.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        // What is left is the socket of an instance that has ended.
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            channelLog(QStringLiteral("cannot listen: %1").arg(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Every accepted socket, refused or not, is freed once it disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isPeerOf(socket, ::getuid())) {
            // A refused peer is dropped before it can bring the window forward or send any
            // address.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A later start means the person wants the program: its window comes to the front.
        Application::shared()->bringToFront();
        // Later chunks arrive through readyRead; the direct call below handles whatever came
        // before this connection was made.
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readMessages(socket); });
        readMessages(socket);
    }
}

void InstanceChannel::readMessages(QLocalSocket *socket)
{
    // The cap applies to bytes buffered and not yet read, since each pass consumes the complete
    // lines.
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        channelLog(QStringLiteral("refused an oversized message"));
        socket->abort();
        return;
    }
    // A last line without its newline stays buffered until the next readyRead completes it.
    while (socket->canReadLine()) {
        const QUrl url = urlFromMessageLine(socket->readLine());
        if (url.isValid())
            Application::shared()->handleOpenURL(url);
        else
            channelLog(QStringLiteral("refused a malformed address"));
    }
}

} // namespace platform
