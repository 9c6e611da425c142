/*
 * Simulates a push gateway that registers clients, holds open event streams to them and delivers
 * notifications. reply() dispatches on the text after pathPrefix() and the HTTP method.
 * registerClient() checks the application, timestamp and HMAC signature, then hands out a client
 * id recorded in m_badges, which doubles as the set of known ids. openStream(), setBadge() and a
 * stream's reconnect all refuse ids missing from m_badges, so registration must come first. send()
 * writes an event to every id in m_bindings, filled by bind() and unbind(), that has a connected
 * socket in m_streams.
 */
#include "tools/portal-sim/PushGateway.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>

namespace portalsim {

namespace {

// A registration signed longer ago (or further ahead) than this is refused, so that a
// captured registration cannot be replayed later.
constexpr qint64 kTimestampToleranceMillis = 10 * 60 * 1000;

void gatewayLog(const QString &text)
{
    qWarning().noquote() << QStringLiteral("portal-sim push gateway:") << text;
}

// Logs the reason and answers with a JSON object whose "error" field carries it, under the given
// HTTP status.
PortalReply refusal(int status, const QString &reason)
{
    gatewayLog(QStringLiteral("refused: ") + reason);
    return PortalReply::json(QVariantMap{{QStringLiteral("error"), reason}}, status);
}

QString newClientId()
{
    // Sixteen bytes from the system generator give a 32-character lowercase hex id.
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Only the length can end the comparison early; equal-length inputs always take every byte.
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

PushGateway::PushGateway(QObject *parent)
    : QObject(parent), m_appId(demoAppId()), m_appKey(demoAppKey()), m_appSecret(demoAppSecret())
{
}

PushGateway::~PushGateway()
{
    // QPointer turns null once a socket is destroyed, so only streams whose socket still exists
    // are closed.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_streams)) {
        if (socket)
            socket->disconnectFromHost();
    }
}

void PushGateway::setApplication(const QString &appId, const QString &appKey, const QString &appSecret)
{
    m_appId = appId;
    m_appKey = appKey;
    m_appSecret = appSecret;
}

PortalReply PushGateway::reply(const ReceivedRequest &request, QTcpSocket *socket)
{
    const QString operation = request.path().mid(pathPrefix().size());
    const bool post = request.method == "POST";
    if (operation == QLatin1String("register") && post)
        return registerClient(request);
    if (operation == QLatin1String("stream") && request.method == "GET")
        return openStream(request, socket);
    if (operation == QLatin1String("badge") && post)
        return setBadge(request);
    if (operation == QLatin1String("send") && post)
        return sendRequest(request);
    // The operation text is cut to 64 characters so a long path cannot flood the log.
    return refusal(404, QStringLiteral("no gateway operation %1 %2").arg(QString::fromLatin1(request.method), operation.left(64)));
}

bool PushGateway::signatureIsValid(const QString &appId, const QString &appKey, const QString &timestamp,
                                   const QString &sign) const
{
    // The signed message is appId, appKey and timestamp joined by newlines, hashed with
    // HMAC-SHA256 under the secret and hex-encoded in lowercase; lowering the sent sign lets
    // uppercase hex match too.
    const QByteArray message = (appId + QLatin1Char('\n') + appKey + QLatin1Char('\n') + timestamp).toUtf8();
    const QByteArray expected = QMessageAuthenticationCode::hash(message, m_appSecret.toUtf8(), QCryptographicHash::Sha256).toHex();
    return sameBytes(sign.toLatin1().toLower(), expected);
}

PortalReply PushGateway::registerClient(const ReceivedRequest &request)
{
    const QString appId = request.formValue(QStringLiteral("appId"));
    const QString appKey = request.formValue(QStringLiteral("appKey"));
    const QString timestamp = request.formValue(QStringLiteral("timestamp"));
    const QString sign = request.formValue(QStringLiteral("sign"));

    bool ok = false;
    // Checked first, so a missing or non-numeric timestamp gets 400 before any credential check
    // answers 403.
    const qint64 signedAt = timestamp.toLongLong(&ok);
    if (!ok)
        return refusal(400, QStringLiteral("a registration without a numeric timestamp"));
    if (appId != m_appId || appKey != m_appKey)
        return refusal(403, QStringLiteral("a registration for an unknown application"));
    // Example: a timestamp signed 11 minutes ago is 660000 ms off, over the 600000 ms tolerance,
    // and is refused; the same holds for one 11 minutes ahead.
    if (qAbs(QDateTime::currentMSecsSinceEpoch() - signedAt) > kTimestampToleranceMillis)
        return refusal(403, QStringLiteral("a registration with an outdated timestamp"));
    if (!signatureIsValid(appId, appKey, timestamp, sign))
        return refusal(403, QStringLiteral("a registration with a wrong signature"));

    // A client may resend its earlier id; only an id already registered is kept, and any other
    // value gets a fresh id with a badge of 0.
    const QString kept = request.formValue(QStringLiteral("clientId"));
    const bool known = m_badges.contains(kept);
    const QString clientId = known ? kept : newClientId();
    if (!known)
        m_badges.insert(clientId, 0);
    gatewayLog(known ? QStringLiteral("registered client %1 again with its kept id").arg(clientId)
                     : QStringLiteral("registered client %1").arg(clientId));
    emit clientRegistered(clientId);
    return PortalReply::json(QVariantMap{{QStringLiteral("clientId"), clientId}});
}

PortalReply PushGateway::openStream(const ReceivedRequest &request, QTcpSocket *socket)
{
    const QString clientId = request.queryValue(QStringLiteral("cid"));
    if (!m_badges.contains(clientId))
        return refusal(404, QStringLiteral("a stream for an unknown client id"));
    if (!socket)
        return refusal(500, QStringLiteral("a stream without a connection"));

    // Closing first drops the old socket from m_streams, and the identity check in the
    // disconnected handler keeps that old socket's late signal from removing the new entry.
    closeStream(clientId); // a client reconnecting replaces its old stream
    m_streams.insert(clientId, socket);
    connect(socket, &QTcpSocket::disconnected, this, [this, clientId, socket] {
        if (m_streams.value(clientId) == socket)
            m_streams.remove(clientId);
    });
    // The answer has no length: the stream lasts until either side closes the connection.
    // The opening comment lets the client see the stream is live before any event.
    socket->write("HTTP/1.1 200 OK\r\n"
                  "Content-Type: text/event-stream\r\n"
                  "Cache-Control: no-cache\r\n"
                  "Connection: close\r\n"
                  "\r\n"
                  ": open\n\n");
    gatewayLog(QStringLiteral("stream opened for client %1").arg(clientId));
    emit streamOpened(clientId);
    // The response header was written by hand above, so the reply is held and the connection stays
    // open as the stream.
    return PortalReply::held();
}

void PushGateway::closeStream(const QString &clientId)
{
    const QPointer<QTcpSocket> socket = m_streams.take(clientId);
    if (socket)
        socket->disconnectFromHost();
}

int PushGateway::openStreamCount() const
{
    int count = 0;
    // Entries whose socket has gone or disconnected stay in m_streams but are not counted.
    for (const QPointer<QTcpSocket> &socket : m_streams)
        count += socket && socket->state() == QAbstractSocket::ConnectedState;
    return count;
}

PortalReply PushGateway::setBadge(const ReceivedRequest &request)
{
    const QString clientId = request.formValue(QStringLiteral("clientId"));
    bool ok = false;
    const int badge = request.formValue(QStringLiteral("badge")).toInt(&ok);
    // "3" is stored; "-1" or "x" gets 400 before the client id is even checked.
    if (!ok || badge < 0)
        return refusal(400, QStringLiteral("a badge that is not a count"));
    if (!m_badges.contains(clientId))
        return refusal(404, QStringLiteral("a badge for an unknown client id"));
    m_badges.insert(clientId, badge);
    return PortalReply::json(QVariantMap{{QStringLiteral("badge"), badge}});
}

PortalReply PushGateway::sendRequest(const ReceivedRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refusal(400, QStringLiteral("a notification whose user info is not a JSON object"));
    const int delivered = send(document.object().toVariantMap());
    return PortalReply::json(QVariantMap{{QStringLiteral("delivered"), delivered}});
}

int PushGateway::send(const QVariantMap &userInfo)
{
    const QByteArray data = QJsonDocument(QJsonObject::fromVariantMap(userInfo)).toJson(QJsonDocument::Compact);
    const QByteArray event = "event: notification\ndata: " + data + "\n\n";
    int delivered = 0;
    // Delivery follows the bindings, not the streams: a stream with no binding receives nothing.
    // Example: three bound ids, two with connected sockets, gives 2 and logs "2 of 3".
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        const QPointer<QTcpSocket> socket = m_streams.value(it.key());
        // A client counts as delivered only when the whole event was accepted by a single write.
        if (socket && socket->state() == QAbstractSocket::ConnectedState && socket->write(event) == event.size())
            ++delivered;
    }
    gatewayLog(QStringLiteral("sent a notification to %1 of %2 bound client id(s)").arg(delivered).arg(m_bindings.size()));
    return delivered;
}

void PushGateway::bind(const QString &clientId, const QString &userId)
{
    // Binding an already bound client id replaces its earlier user.
    m_bindings.insert(clientId, userId);
    gatewayLog(QStringLiteral("bound client %1 to user %2").arg(clientId, userId));
}

void PushGateway::unbind(const QString &clientId, const QString &userId)
{
    // The binding is removed only when the client id is bound to this same user, so a stale unbind
    // for another user leaves it in place.
    if (!m_bindings.contains(clientId) || m_bindings.value(clientId) != userId)
        return;
    m_bindings.remove(clientId);
    gatewayLog(QStringLiteral("unbound client %1 from user %2").arg(clientId, userId));
}

} // namespace portalsim
