#pragma once

#include "tools/portal-sim/PortalReply.h"
#include "tools/portal-sim/ReceivedRequest.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QTcpSocket;

namespace portalsim {

// The local push gateway, served by the portal below <base>push/ and spoken to by the
// program's push client:
//   POST register   form appId, appKey, timestamp, sign (hex HMAC-SHA256 of
//                   "<appId>\n<appKey>\n<timestamp>" keyed with the application secret)
//                   and clientId, the id the installation kept -> {"clientId": "<id>"}: the kept
//                   id when the gateway gave it before, else a new one; a wrong application, an
//                   old timestamp or a bad signature -> 403.
//   GET stream?cid= a server-sent event stream kept open; an unknown client id -> 404.
//   POST badge      form clientId, badge -> {"badge": n}.
//   POST send       a JSON object, the notification's user info, sent as a "notification"
//                   event to the open streams of the client ids bound to a user ->
//                   {"delivered": n}. As with a real portal, a push reaches only bound ids: an
//                   installation nobody bound gets nothing.
// The portal binds client ids to users through bind() and unbind() (its "bindGeTui" and
// "unBindGeTui" operations).
// Anything malformed is refused with a 400 and a log line.
class PushGateway : public QObject
{
    Q_OBJECT
public:
    explicit PushGateway(QObject *parent = nullptr);
    ~PushGateway() override;

    // The path prefix below the portal's base address.
    static QString pathPrefix() { return QStringLiteral("/push/"); }
    static bool handles(const QString &path) { return path.startsWith(pathPrefix()); }

    // The demo application the gateway accepts by default; the program's built-in push
    // identifiers, and what the portal's configuration hands out.
    static QString demoAppId() { return QStringLiteral("zanqPushAppId"); }
    static QString demoAppKey() { return QStringLiteral("zanqPushAppKey"); }
    static QString demoAppSecret() { return QStringLiteral("zanqPushAppSecret"); }
    void setApplication(const QString &appId, const QString &appKey, const QString &appSecret);

    // Answers a request below pathPrefix(). A stream takes over `socket` and gets a held reply.
    PortalReply reply(const ReceivedRequest &request, QTcpSocket *socket);

    // Sends a notification to the open streams of the bound client ids; returns how many it reached.
    int send(const QVariantMap &userInfo);

    // Binds a client id to a user (a later binding of the same id replaces the user).
    void bind(const QString &clientId, const QString &userId);
    // Takes the binding of a client id away, when it is bound to that user.
    void unbind(const QString &clientId, const QString &userId);
    QStringList boundClientIds() const { return m_bindings.keys(); }
    QString boundUser(const QString &clientId) const { return m_bindings.value(clientId); }

    QStringList clientIds() const { return m_badges.keys(); }
    int badge(const QString &clientId) const { return m_badges.value(clientId); }
    int openStreamCount() const;

signals:
    void clientRegistered(const QString &clientId);
    void streamOpened(const QString &clientId);

private:
    PortalReply registerClient(const ReceivedRequest &request);
    PortalReply openStream(const ReceivedRequest &request, QTcpSocket *socket);
    PortalReply setBadge(const ReceivedRequest &request);
    PortalReply sendRequest(const ReceivedRequest &request);
    bool signatureIsValid(const QString &appId, const QString &appKey, const QString &timestamp,
                          const QString &sign) const;
    void closeStream(const QString &clientId);

    QString m_appId;
    QString m_appKey;
    QString m_appSecret;
    QHash<QString, int> m_badges; // every registered client id and its badge
    QHash<QString, QPointer<QTcpSocket>> m_streams;
    QHash<QString, QString> m_bindings; // client id -> user id
};

} // namespace portalsim
