/*
 * Keeps one running instance per container through a QLocalServer whose name comes from the
 * container's home path. A starting process first calls forwardToRunningInstance. If that
 * connects, each URL is written as one encoded line and the caller ends; if not, the process calls
 * listen. The listener reads newline-ended lines from each connection, turns each into a URL with
 * urlFromMessageLine, and hands the valid ones to Application::handleOpenURL.
 */
#include "platform/ui/InstanceChannel.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {
// Used both for connecting and for waiting for the write to finish.
constexpr int kConnectTimeoutMs = 500;
// The most unread bytes a connection may hold before it is dropped.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
}

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName()
{
    const QByteArray home = AppContainer::home().toUtf8();
    // The same home path always gives the same name, the first 16 hex digits of its SHA-1, so the
    // processes of one container meet on one server.
    return QStringLiteral("zanq-") + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16));
}

QList<QUrl> InstanceChannel::urlsFromArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    // The first argument is the program itself and is skipped.
    for (const QString &argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        // Requiring "://" keeps out arguments such as "name:value" that parse with a scheme but
        // are not addresses.
        if (url.isValid() && !url.scheme().isEmpty() && argument.contains(QLatin1String("://")))
            urls << url;
    }
    return urls;
}

QUrl InstanceChannel::urlFromMessageLine(const QByteArray &line)
{
    // Trimming removes the line's newline, and any carriage return, before strict parsing.
    const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

bool InstanceChannel::forwardToRunningInstance(const QList<QUrl> &urls)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    // With no server answering in time, nothing is sent and the caller should listen itself.
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    socket.write(message);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    // A true result reports a connection; the outcome of the wait for the write is not checked.
    return true;
}

bool InstanceChannel::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        // A failed listen is retried once after removeServer, which clears a socket left behind by
        // a process that ended without closing it.
        QLocalServer::removeServer(serverName());
        if (!m_server->listen(serverName())) {
            Log::write(QStringLiteral("InstanceChannel: cannot listen: %1").arg(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::readConnection);
    return true;
}

void InstanceChannel::readConnection()
{
    // Every pending connection is taken, and each socket deletes itself once it disconnects.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            // On each readyRead, a connection holding more than 64 KiB unread is aborted without
            // reading it.
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                Log::write(QStringLiteral("InstanceChannel: refused an oversized message"));
                socket->abort();
                return;
            }
            // A partial last line stays buffered until more data completes it.
            while (socket->canReadLine()) {
                const QUrl url = urlFromMessageLine(socket->readLine());
                if (url.isValid())
                    Application::shared()->handleOpenURL(url);
                else
                    Log::write(QStringLiteral("InstanceChannel: refused a malformed address"));
            }
        });
    }
}

} // namespace platform
