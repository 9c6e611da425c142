/*
 * Registers the installation with a push gateway through a signed form, then keeps an event stream
 * open and turns its events into notifications or payloads for the delegate. Control runs start,
 * registerClient, openStream, then streamAnswerIsSound and streamReadyRead, the parser, the pacer,
 * handleEvent, and on to delivery through the notification centre or the extension host. Every
 * failure goes to retryLater, which doubles the wait and chooses between registering again and
 * reopening the stream. cancelWork bumps m_generation; asynchronous callbacks capture it and drop
 * their result when it has changed, so stop() or a restart silences work still in flight.
 */
#include "platform/kits/push/PushClient.h"

#include "platform/kits/push/ExtensionHost.h"
#include "platform/kits/push/UserNotificationCenter.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace platform {

namespace {

// Retry waits run 2, 4, 8, 16, 32, then 60 seconds for every later try.
constexpr double kFirstRetrySeconds = 2;
constexpr double kLongestRetrySeconds = 60;
constexpr double kRequestTimeoutSeconds = 30;
// What the stream's reply may hold unread: beyond it the network layer stops reading, and a
// gateway that writes faster than the client parses waits on the connection.
constexpr qint64 kStreamReadBufferBytes = 64 * 1024;
constexpr int kEventsPerSecond = 5;
constexpr qsizetype kLongestClientId = 128;
constexpr qint64 kLongestClientIdFile = 1024; // the id and whatever blank an editor adds
const QString kClientIdFile = QStringLiteral("Library/Push/clientId");

// A QPointer becomes null when the instance is deleted, so shared() makes a fresh client after a
// test reset.
QPointer<PushClient> g_shared;

void pushLog(const QString &text)
{
    Log::write(QStringLiteral("PushClient: ") + text);
}

// True when the mark equals 1 either at the top level or inside "aps"; a mark elsewhere in the
// payload is not seen.
bool isMarked(const QVariantMap &userInfo, const QString &mark)
{
    return intValue(userInfo.value(mark)) == 1
        || intValue(userInfo.value(QStringLiteral("aps")).toMap().value(mark)) == 1;
}

// A client id as gateways give them: short and printable, so that it fits a form field and a
// log line.
bool isClientId(const QString &text)
{
    // Empty ids and ids longer than 128 characters are refused.
    if (text.isEmpty() || text.size() > kLongestClientId)
        return false;
    // Only characters strictly between space and DEL pass, so "abc 1" is refused for its space,
    // and any non-ASCII character is refused too.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

// Calls `report` at most once, whatever the delegate does with the completion.
std::function<void(int)> once(std::function<void(int)> report)
{
    // The flag sits behind a shared pointer so every copy of the returned function sees it: a
    // delegate that copies the completion and calls both copies still reports once.
    auto called = std::make_shared<bool>(false);
    return [called, report](int value) {
        if (*called)
            return;
        *called = true;
        report(value);
    };
}

} // namespace

PushClient *PushClient::shared()
{
    if (!g_shared) {
        g_shared = new PushClient;
        // The static initializer runs once per process, so the reset hook is registered once even
        // when shared() recreates the client.
        static const bool resettable = [] {
            // Deleting through the QPointer also nulls g_shared for the next shared() call.
            TestHooks::onReset([] { delete g_shared.data(); });
            return true;
        }();
        Q_UNUSED(resettable);
    }
    return g_shared;
}

// Stream events reach handleEvent only through the pacer, at no more than kEventsPerSecond.
PushClient::PushClient(QObject *parent)
    : QObject(parent)
    , m_extensionHost(new ExtensionHost(this))
    , m_pacer(kEventsPerSecond, [this](const ServerSentEventParser::Event &event) { handleEvent(event); })
{
}

PushClient::~PushClient()
{
    // Aborts the stream and cancels any pending retry so neither reaches a destroyed client.
    cancelWork();
}

void PushClient::setForegroundProbe(std::function<bool()> probe)
{
    UserNotificationCenter::current()->setForegroundProbe(std::move(probe));
}

void PushClient::start(const QString &appId, const QString &appKey, const QString &appSecret, PushClientDelegate *delegate)
{
    // Earlier work is cancelled first, so replies to a previous start are ignored by generation.
    cancelWork();
    m_appId = appId;
    m_appKey = appKey;
    m_appSecret = appSecret;
    m_delegate = delegate;
    // The cast tells whether the delegate's lifetime can be watched; m_delegateIsObject then lets
    // liveDelegate tell a destroyed QObject delegate apart from one that never was a QObject.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
    // The id of this run is cleared; registerClient reads the kept one again from the container.
    m_clientId.clear();
    m_retryDelay = kFirstRetrySeconds;
    // The client becomes the centre's delegate even when it then stays idle for lack of a gateway.
    UserNotificationCenter::current()->setDelegate(this);

    m_gateway = Configuration::instance().string(QStringLiteral("pushGateway")).trimmed();
    if (m_gateway.isEmpty()) {
        // The idle note is logged once per client, however often start() is called.
        if (!m_loggedIdle)
            pushLog(QStringLiteral("no push gateway configured; the client stays idle"));
        m_loggedIdle = true;
        return;
    }
    const QUrl gateway(m_gateway, QUrl::StrictMode);
    const QString scheme = gateway.scheme().toLower();
    if (!gateway.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || gateway.host().isEmpty()) {
        pushLog(QStringLiteral("refused the push gateway address \"%1\"; the client stays idle").arg(m_gateway));
        m_gateway.clear();
        return;
    }
    if (!m_gateway.endsWith(QLatin1Char('/')))
        m_gateway += QLatin1Char('/');
    pushLog(QStringLiteral("starting for application %1").arg(appId));
    registerClient();
}

void PushClient::stop()
{
    cancelWork();
    // The centre's delegate is cleared only when it is still this client, leaving any other
    // delegate in place.
    if (UserNotificationCenter::current()->delegate() == this)
        UserNotificationCenter::current()->setDelegate(nullptr);
    m_delegate = nullptr;
    m_delegateObject.clear();
}

void PushClient::cancelWork()
{
    // Every callback that captured the old generation now drops its result.
    ++m_generation;
    if (m_retryToken)
        MainQueue::cancel(m_retryToken);
    m_retryToken = 0;
    dropStream();
    // Events queued in the pacer are discarded with the stream.
    m_pacer.clear();
    setState(State::Idle);
}

// Closes the stream at once, whatever it still sends, and forgets what it left unfinished. Its
// signals are cut first: the caller decides what follows.
void PushClient::dropStream()
{
    if (m_stream) {
        // m_stream is cleared and the reply disconnected before abort(), because abort() emits
        // finished, which must not reach streamFinished and schedule a second retry; deleteLater
        // allows this to run inside one of the reply's own signal handlers.
        QNetworkReply *stream = m_stream;
        m_stream.clear();
        stream->disconnect(this);
        stream->abort();
        stream->deleteLater();
    }
    // A new stream must not continue an event the old one left half parsed.
    m_parser.reset();
}

void PushClient::registerRemoteNotifications(int options)
{
    // The options are only stored and logged here.
    m_options = options;
    pushLog(QStringLiteral("registered for remote notifications with options %1").arg(options));
}

void PushClient::setBadge(int badge)
{
    // A badge set before registration is only stored; it is not sent here.
    m_badge = badge;
    if (m_gateway.isEmpty() || m_clientId.isEmpty())
        return;
    auto *client = new HttpClient(this);
    client->setTimeoutInterval(kRequestTimeoutSeconds);
    client->POST(endpoint(QStringLiteral("badge")),
                 {{QStringLiteral("clientId"), m_clientId}, {QStringLiteral("badge"), badge}},
                 [client, badge](const HttpResponse &, const HttpError &error) {
                     // The request has no generation check: a badge sent before stop() still
                     // completes and logs.
                     client->deleteLater();
                     if (error.isError())
                         pushLog(QStringLiteral("badge %1 not sent: %2").arg(badge).arg(error.description));
                 });
}

QString PushClient::endpoint(const QString &path) const
{
    return m_gateway + path;
}

PushClientDelegate *PushClient::liveDelegate() const
{
    // A QObject delegate that has been destroyed yields null; a plain delegate is returned as
    // given.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void PushClient::setState(State state)
{
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void PushClient::registerClient()
{
    setState(State::Registering);
    // The signature is lowercase hex HMAC-SHA256, keyed with the secret, of appId, appKey and the
    // millisecond timestamp joined by newlines; the secret itself never enters the form.
    const QString timestamp = QString::number(Clock::wallMillis());
    const QByteArray message = (m_appId + QLatin1Char('\n') + m_appKey + QLatin1Char('\n') + timestamp).toUtf8();
    const QByteArray sign = QMessageAuthenticationCode::hash(message, m_appSecret.toUtf8(), QCryptographicHash::Sha256).toHex();

    QVariantMap form{{QStringLiteral("appId"), m_appId}, {QStringLiteral("appKey"), m_appKey},
                     {QStringLiteral("timestamp"), timestamp}, {QStringLiteral("sign"), QString::fromLatin1(sign)}};
    // Presenting the kept id lets the gateway hand the same id back.
    const QString kept = keptClientId();
    if (!kept.isEmpty())
        form.insert(QStringLiteral("clientId"), kept);

    auto *client = new HttpClient(this);
    client->setTimeoutInterval(kRequestTimeoutSeconds);
    const quint64 generation = m_generation;
    client->POST(endpoint(QStringLiteral("register")), form,
                 [this, client, generation, kept](const HttpResponse &response, const HttpError &error) {
                     client->deleteLater();
                     // A reply to a registration from before stop() or a restart is ignored.
                     if (generation != m_generation)
                         return;
                     if (error.isError()) {
                         pushLog(QStringLiteral("registration failed: %1 (status %2)").arg(error.description).arg(response.statusCode));
                         // Both a failed request and an unusable answer register again later.
                         retryLater(true);
                         return;
                     }
                     // A body that is not JSON, or lacks clientId, gives an empty text, which
                     // isClientId refuses.
                     const QString clientId = jsonToVariant(response.body).toMap().value(QStringLiteral("clientId")).toString();
                     if (!isClientId(clientId)) {
                         pushLog(QStringLiteral("refused a registration answer without a sound client id"));
                         retryLater(true);
                         return;
                     }
                     m_clientId = clientId;
                     pushLog(QStringLiteral("registered with client id %1").arg(clientId));
                     // The file is written only when the gateway gave a different id.
                     if (clientId != kept)
                         keepClientId(clientId);
                     if (PushClientDelegate *delegate = liveDelegate())
                         delegate->didRegisterClient(clientId);
                     if (generation == m_generation) // the delegate may have stopped the client
                         openStream();
                 });
}

QString PushClient::keptClientId()
{
    const QString path = AppContainer::homePath() + QLatin1Char('/') + kClientIdFile;
    QByteArray contents;
    QString why;
    // readAll refuses a file larger than kLongestClientIdFile and fills why with the reason.
    if (!RegularFile::readAll(path, kLongestClientIdFile, &contents, &why)) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) // none at all is the usual first start
            pushLog(QStringLiteral("refused the kept client id file (%1); it counts as none").arg(why));
        return QString();
    }
    // Trimming drops the newline an editor may add; content that is still no valid id counts as
    // none.
    const QString kept = QString::fromUtf8(contents).trimmed();
    return isClientId(kept) ? kept : QString();
}

void PushClient::keepClientId(const QString &clientId)
{
    const QString path = AppContainer::filePath(kClientIdFile);
    // A failure to write is only logged; this run's registration stands.
    if (path.isEmpty() || !AppContainer::writeFileAtomically(path, clientId.toUtf8()))
        pushLog(QStringLiteral("could not keep client id %1; the next start registers anew").arg(clientId));
}

void PushClient::openStream()
{
    setState(State::Connecting);
    QUrl url(endpoint(QStringLiteral("stream")));
    QUrlQuery query;
    // The id is percent-encoded, since characters such as '&' or '+' pass isClientId but would
    // break the query.
    query.addQueryItem(QStringLiteral("cid"), QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // AlwaysNetwork, together with the no-cache header, keeps any cached answer out of the stream.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirection is an answer like any other but 200: refused, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_stream = NetworkAccess::manager()->get(request);
    m_stream->setReadBufferSize(kStreamReadBufferBytes);
    // metaDataChanged lets the status be judged as soon as the headers arrive, before any body is
    // read.
    connect(m_stream, &QNetworkReply::metaDataChanged, this, &PushClient::streamAnswerIsSound);
    connect(m_stream, &QNetworkReply::readyRead, this, &PushClient::streamReadyRead);
    connect(m_stream, &QNetworkReply::finished, this, &PushClient::streamFinished);
}

// Judges the gateway's answer as soon as it is known. Anything but 200 is refused unread and
// closed at once: its body may never end.
bool PushClient::streamAnswerIsSound()
{
    if (!m_stream)
        return false;
    const QVariant status = m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status attribute stays invalid until the headers are in.
    if (!status.isValid())
        return false; // not answered yet
    const int code = status.toInt();
    // These statuses drop the kept id, so the retry registers without one and the gateway hands
    // out a new id.
    if (code == 401 || code == 403 || code == 404) {
        pushLog(QStringLiteral("the gateway no longer knows client id %1 (status %2); registering again").arg(m_clientId).arg(code));
        forgetClientId();
        refuseStream(QString(), true);
        return false;
    }
    if (code != 200) {
        refuseStream(QStringLiteral("refused the stream's answer with status %1; reconnecting").arg(code), false);
        return false;
    }
    // Only the first sound answer records the connect time used by streamFinished.
    if (m_state != State::Connected) {
        m_streamConnectedAt = Clock::now();
        setState(State::Connected);
    }
    return true;
}

void PushClient::streamReadyRead()
{
    // The same check also returns false once the stream has been dropped or refused.
    if (!streamAnswerIsSound())
        return;
    const quint64 generation = m_generation;
    // The pacer may call handleEvent at once, and the delegate may then stop or restart the
    // client, so the generation is checked after each event.
    for (const ServerSentEventParser::Event &event : m_parser.feed(m_stream->readAll())) {
        m_pacer.offer(event);
        if (generation != m_generation) // the delegate stopped or restarted the client
            return;
    }
    // A parser past its bound is refused and reopened with the same client id, without registering
    // again.
    if (m_parser.isBroken())
        refuseStream(QStringLiteral("refused an oversized event on the stream; reconnecting"), false);
}

void PushClient::streamFinished()
{
    if (!m_stream)
        return;
    // answered is false when the connection failed before any headers arrived.
    const bool answered = m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Any non-200 answer was already refused by streamAnswerIsSound, which scheduled its own
    // retry.
    if (answered && !streamAnswerIsSound())
        return; // refused, and retried
    // A stream that stayed open long enough was sound, even if it brought nothing.
    if (answered && Clock::now() - m_streamConnectedAt >= kLongestRetrySeconds)
        m_retryDelay = kFirstRetrySeconds;
    // The error text is read before dropStream deletes the reply.
    const QString why = m_stream->errorString();
    dropStream();
    pushLog(QStringLiteral("the stream ended (%1); reconnecting").arg(why));
    // The same client id is reused; retryLater registers again only if it is empty.
    retryLater(false);
}

void PushClient::refuseStream(const QString &why, bool registerAgain)
{
    // An empty why is for callers that have already logged.
    if (!why.isEmpty())
        pushLog(why);
    dropStream();
    retryLater(registerAgain);
}

void PushClient::forgetClientId()
{
    m_clientId.clear();
    // Removing the file makes the next registration send no clientId.
    QFile::remove(AppContainer::homePath() + QLatin1Char('/') + kClientIdFile);
}

void PushClient::retryLater(bool registerAgain)
{
    setState(State::Waiting);
    // The current wait is used and the next doubled: 32 gives 60 next, since 64 is capped.
    const double delay = m_retryDelay;
    m_retryDelay = qMin(m_retryDelay * 2, kLongestRetrySeconds);
    // The token is kept so cancelWork can cancel the wait.
    m_retryToken = MainQueue::after(delay, this, [this, registerAgain] {
        // Cleared on firing, so cancelWork does not cancel a token that has already fired.
        m_retryToken = 0;
        if (registerAgain || m_clientId.isEmpty())
            registerClient();
        else
            openStream();
    });
}

void PushClient::handleEvent(const ServerSentEventParser::Event &event)
{
    if (event.type == QLatin1String("notification"))
        handleNotification(event.data);
    else if (event.type == QLatin1String("message"))
        handleMessage(event.data);
    else
        pushLog(QStringLiteral("ignored an event of unknown type \"%1\"").arg(event.type.left(64)));
}

void PushClient::handleNotification(const QString &data)
{
    bool ok = false;
    const QVariant userInfo = jsonToVariant(data.toUtf8(), &ok);
    if (!ok || !isDictionary(userInfo)) {
        pushLog(QStringLiteral("refused a notification event whose data is not a JSON object"));
        return;
    }
    // Only an event that parses as a sound notification resets the retry wait.
    m_retryDelay = kFirstRetrySeconds; // the gateway speaks soundly
    const QVariantMap fields = userInfo.toMap();
    // Silent notifications are handled before acceptsNotification, so the delegate cannot decline
    // them there.
    if (isMarked(fields, QStringLiteral("content-available"))) {
        handleSilentNotification(fields);
        return;
    }
    // Without a live delegate every notification is accepted.
    if (PushClientDelegate *delegate = liveDelegate(); delegate && !delegate->acceptsNotification(fields)) {
        pushLog(QStringLiteral("dropped a notification the application declined"));
        return;
    }
    // Each push notification gets a fresh UUID without braces as its identifier.
    const NotificationRequest request{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                      NotificationContent::fromUserInfo(fields), NotificationRequest::Trigger::Push};
    if (!isMarked(fields, QStringLiteral("mutable-content"))) {
        deliver(request);
        return;
    }
    // Changeable notifications go through the notification service first, and are shown as it
    // delivers them.
    const quint64 generation = m_generation;
    // If the client was stopped or restarted before the extension answered, the notification is
    // not shown and its media are released at once.
    m_extensionHost->run(request, [this, generation, request](const NotificationContent &content) {
        if (generation != m_generation) {
            m_extensionHost->releaseMedia(request.identifier);
            return;
        }
        // The copy keeps the original identifier and trigger and replaces only the content.
        NotificationRequest changed = request;
        changed.content = content;
        deliver(changed);
    });
}

void PushClient::deliver(const NotificationRequest &request)
{
    // The media the extension attached stay while the centre may show them.
    connect(UserNotificationCenter::current(), &UserNotificationCenter::notificationFinished, m_extensionHost,
            &ExtensionHost::releaseMedia, Qt::UniqueConnection);
    const NotificationContent &content = request.content;
    const quint64 generation = m_generation;
    // The centre's callback may run after this client is deleted or restarted; the QPointer and
    // the generation guard both cases.
    QPointer<PushClient> self(this);
    UserNotificationCenter::current()->add(request, [self, generation, userInfo = content.userInfo](bool reached) {
        // When the centre reached the user, it handles the rest through its delegate; otherwise
        // the payload goes to didReceiveNotification directly.
        if (reached || !self || generation != self->m_generation)
            return;
        if (PushClientDelegate *delegate = self->liveDelegate())
            delegate->didReceiveNotification(userInfo, once([](int result) {
                pushLog(QStringLiteral("notification handled with fetch result %1").arg(result));
            }));
    });
}

void PushClient::userNotificationCenter(UserNotificationCenter *, const UserNotification &notification,
                                        std::function<void(int)> completion)
{
    PushClientDelegate *delegate = liveDelegate();
    // With no live delegate the centre is answered with 0 options at once.
    if (!delegate) {
        completion(0);
        return;
    }
    // once() keeps a delegate from answering the centre twice.
    delegate->willPresentNotification(notification.request.content.userInfo, once(std::move(completion)));
}

void PushClient::userNotificationCenter(UserNotificationCenter *, const NotificationResponse &response,
                                        std::function<void()> completion)
{
    // The centre's completion is called straight away, without waiting for the delegate's fetch
    // result.
    if (PushClientDelegate *delegate = liveDelegate()) {
        delegate->didReceiveNotification(response.notification.request.content.userInfo, once([](int result) {
            pushLog(QStringLiteral("opened notification handled with fetch result %1").arg(result));
        }));
    }
    completion();
}

void PushClient::handleSilentNotification(const QVariantMap &userInfo)
{
    PushClientDelegate *delegate = liveDelegate();
    if (!delegate)
        return;
    // A silent notification's payload is the whole user info serialized back to JSON, and it is
    // never reported as offline.
    delegate->didReceivePayload(variantToJson(userInfo), userInfo.value(QStringLiteral("taskId")).toString(),
                                userInfo.value(QStringLiteral("msgId")).toString(), false, m_appId,
                                once([](int result) { pushLog(QStringLiteral("silent notification handled with fetch result %1").arg(result)); }));
}

void PushClient::handleMessage(const QString &data)
{
    bool ok = false;
    // A value that is not an object gives an empty map, whose missing payload is then refused.
    const QVariantMap message = jsonToVariant(data.toUtf8(), &ok).toMap();
    const QVariant payload = message.value(QStringLiteral("payload"));
    if (!ok || !isString(payload)) {
        pushLog(QStringLiteral("refused a message event without a text payload"));
        return;
    }
    m_retryDelay = kFirstRetrySeconds; // the gateway speaks soundly
    PushClientDelegate *delegate = liveDelegate();
    if (!delegate)
        return;
    // offline is read with boolValue from the message's "offline" member.
    delegate->didReceivePayload(payload.toString().toUtf8(), message.value(QStringLiteral("taskId")).toString(),
                                message.value(QStringLiteral("msgId")).toString(),
                                boolValue(message.value(QStringLiteral("offline"))), m_appId,
                                once([](int result) { pushLog(QStringLiteral("message handled with fetch result %1").arg(result)); }));
}

} // namespace platform
