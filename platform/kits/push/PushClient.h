#pragma once

#include "platform/kits/push/PushClientDelegate.h"
#include "platform/kits/push/PushEventPacer.h"
#include "platform/kits/push/ServerSentEventParser.h"
#include "platform/kits/push/UserNotificationCenterDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkReply;

namespace platform {

class ExtensionHost;

// The push client: registers this installation with a push gateway, keeps a stream of its
// notifications open and reports them to its delegate on the main thread.
//
// The gateway's base address is the configuration value "pushGateway" (http or https). When it
// is empty the client stays idle and says so once in the log.
//
// The client id belongs to the installation, as on a phone: the one the gateway gave is kept in
// <container>/Library/Push/clientId and presented at every later registration, so that the id
// bound to the user on the portal stays the one the gateway sends to.
//
// Gateway protocol (all paths below the base address):
//   POST register   form fields appId, appKey, timestamp (milliseconds since the epoch),
//                   sign = lowercase hex HMAC-SHA256, keyed with the application secret, of
//                   "<appId>\n<appKey>\n<timestamp>" (the secret itself is never sent), and
//                   clientId, the kept id, when there is one.
//                   200 with {"clientId": "<id>"} registers (the kept id again, or a new one when
//                   the gateway no longer knows it); anything else is retried later.
//   GET stream?cid=<clientId>
//                   Accept: text/event-stream. Events:
//                     event: notification   data: the notification's user info, a JSON object
//                     event: message        data: {"payload": "<text>", "taskId": "<id>",
//                                                  "msgId": "<id>", "offline": false}
//                   An event that is not of this form is refused with a log line; the stream
//                   goes on. One whose data grows past 1 MiB, ended or not, drops the stream
//                   with a log line. Any answer but 200 is refused at once, unread; a 401, 403
//                   or 404 means the client id is no longer known and the client registers
//                   again without it. A dropped or ended stream is opened again later.
//                   The stream's reply holds at most 64 KiB unread: a gateway that writes faster
//                   than the client reads waits on the connection. Events are handed on at most
//                   5 a second; beyond that the newest waits for the next second and the others
//                   are dropped (PushEventPacer).
//   POST badge      form fields clientId and badge (the count the gateway keeps for the
//                   installation); a failure is only logged.
// Retries wait 2 s, then twice as long each time up to 60 s, on the platform clock. The wait
// starts again from 2 s only once a stream has brought a sound event, or has stayed open for a
// minute: a gateway that answers and then breaks a bound each time is not asked every 2 s.
//
// The client is the notification centre's delegate. A notification is handed to the centre: in
// the foreground it goes to willPresentNotification (whose options decide whether the desktop
// shows it); in the background it is shown on the desktop, and activating it goes to
// didReceiveNotification. Where no desktop notification service runs, a background notification
// goes to didReceiveNotification at once. A notification marked "content-available": 1 (at the
// top level or in "aps") is silent and goes to didReceivePayload, like a message. One marked
// "mutable-content": 1 first goes through the notification service extension (ExtensionHost) and
// is shown as the extension delivers it.
class PushClient : public QObject, public UserNotificationCenterDelegate
{
    Q_OBJECT
public:
    enum class State { Idle, Registering, Connecting, Connected, Waiting };
    Q_ENUM(State)

    static PushClient *shared();

    explicit PushClient(QObject *parent = nullptr);
    ~PushClient() override;

    // The delegate is not owned; when it is a QObject, reports stop once it is destroyed.
    void start(const QString &appId, const QString &appKey, const QString &appSecret, PushClientDelegate *delegate);
    void stop();

    void registerRemoteNotifications(int options);
    int notificationOptions() const { return m_options; }

    void setBadge(int badge);
    void resetBadge() { setBadge(0); }
    int badge() const { return m_badge; }

    // The id registered in this run; empty until the gateway has answered.
    QString clientId() const { return m_clientId; }
    // The id kept for the installation (read from the container at start).
    static QString keptClientId();
    State state() const { return m_state; }

    // How the client tells whether the application is in the foreground; by default the Qt
    // application state is active.
    void setForegroundProbe(std::function<bool()> probe);

    void userNotificationCenter(UserNotificationCenter *center, const UserNotification &notification,
                                std::function<void(int options)> completion) override;
    void userNotificationCenter(UserNotificationCenter *center, const NotificationResponse &response,
                                std::function<void()> completion) override;

    // One event of the stream, decoded and reported to the delegate, or refused with a log line.
    void handleEvent(const ServerSentEventParser::Event &event);

signals:
    void stateChanged(platform::PushClient::State state);

private:
    void setState(State state);
    void registerClient();
    void keepClientId(const QString &clientId);
    void openStream();
    bool streamAnswerIsSound();
    void streamReadyRead();
    void streamFinished();
    void refuseStream(const QString &why, bool registerAgain);
    void dropStream();
    void forgetClientId();
    void handleNotification(const QString &data);
    void handleMessage(const QString &data);
    void handleSilentNotification(const QVariantMap &userInfo);
    void deliver(const NotificationRequest &request);
    void retryLater(bool registerAgain);
    void cancelWork();
    PushClientDelegate *liveDelegate() const;
    QString endpoint(const QString &path) const;

    QString m_gateway;
    QString m_appId;
    QString m_appKey;
    QString m_appSecret;
    PushClientDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QString m_clientId;
    int m_options = 0;
    int m_badge = 0;
    State m_state = State::Idle;
    bool m_loggedIdle = false;
    double m_retryDelay = 2;
    quint64 m_retryToken = 0;
    quint64 m_generation = 0; // outdated replies are ignored after stop() or a restart
    QPointer<QNetworkReply> m_stream;
    double m_streamConnectedAt = 0;
    ExtensionHost *m_extensionHost;
    ServerSentEventParser m_parser;
    PushEventPacer m_pacer;
};

} // namespace platform
