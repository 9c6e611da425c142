/*
 * Turns a notification request into attachments. processNotificationRequest resets state, records
 * an error for each refused media entry and queues the web addresses in m_pending. On a later
 * main-queue turn, fetchNext downloads them one at a time, fetched checks each reply's size and
 * result, and saveMedia writes the accepted bytes to the temporary folder. When the queue empties,
 * finish hands the attachments and errors to the completion. m_generation ties each queued step to
 * the request that scheduled it, so stop or a new request turns older steps into no-ops.
 */
#include "platform/kits/push/PushExtensionKit.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/images/PictureFormat.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

namespace platform {

namespace {

const QString kMediaKey = QStringLiteral("media");

// Addresses in the log leave out their query, which may carry access tokens.
QString shown(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QList<QUrl> mediaAddresses(const QVariantMap &userInfo)
{
    const QVariant media = userInfo.value(kMediaKey);
    // A single value is treated as a one-entry list, and entries that are not strings are skipped
    // without an error here, so only a wrong top-level type is reported.
    const QVariantList entries = isArray(media) ? media.toList() : QVariantList{media};
    QList<QUrl> urls;
    for (const QVariant &entry : entries)
        if (isString(entry))
            urls << QUrl(entry.toString(), QUrl::StrictMode);
    return urls;
}

} // namespace

PushExtensionKit::PushExtensionKit(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed, except from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PushExtensionKit::~PushExtensionKit()
{
    stop();
}

void PushExtensionKit::processNotificationRequest(const NotificationRequest &request, Completion completion)
{
    // A new request ends any earlier one, whose completion is then never called.
    stop();
    m_completion = std::move(completion);
    m_attachments.clear();
    m_errors.clear();
    m_storedBytes = 0;
    const QVariant media = request.content.userInfo.value(kMediaKey);
    if (media.isValid() && !isString(media) && !isArray(media))
        fail(QUrl(), QStringLiteral("\"media\" is neither an address nor a list of addresses"));
    QList<QUrl> urls = mediaAddresses(request.content.userInfo);
    // Example: seven entries give one error for the two past the first five, and the five kept are
    // still checked one by one.
    if (urls.size() > MaximumAttachments) {
        fail(QUrl(), QStringLiteral("refused %1 media entries past the first %2 of a notification")
                         .arg(urls.size() - MaximumAttachments)
                         .arg(MaximumAttachments));
        urls.resize(MaximumAttachments);
    }
    for (const QUrl &url : std::as_const(urls)) {
        if (isWebAddress(url))
            m_pending << url;
        else
            fail(url, QStringLiteral("only http and https addresses are fetched"));
    }
    const quint64 generation = m_generation;
    // Deferred so the completion never runs inside this call, even with nothing to fetch; the
    // captured generation makes this step do nothing if stop or another request comes first.
    MainQueue::after(0, this, [this, generation] {
        if (generation == m_generation)
            fetchNext();
    });
}

void PushExtensionKit::stop()
{
    ++m_generation;
    m_pending.clear();
    m_completion = nullptr;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString PushExtensionKit::mediaFolder()
{
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zanq-media-XXXXXX"));
        m_folder->setAutoRemove(false); // the files outlive the extension; their owner removes them
    }
    return m_folder->isValid() ? m_folder->path() : QString();
}

void PushExtensionKit::fetchNext()
{
    if (m_pending.isEmpty()) {
        finish();
        return;
    }
    // Each download may take the smaller of 10 MB and what is left of the 20 MB total: after 15 MB
    // are stored, the limit is 5 MB.
    const qint64 limit = qMin(MaximumMediaBytes, MaximumTotalMediaBytes - m_storedBytes);
    if (limit <= 0) {
        fail(m_pending.takeFirst(), QStringLiteral("past the 20 MB of media a notification may take"));
        // Recursion works through the rest of the queue, and each address left past the total gets
        // its own error.
        fetchNext();
        return;
    }
    QNetworkRequest request(m_pending.takeFirst());
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Media needs no cookies. Redirects are followed (media often lives on another host), and Qt
    // takes a request's cookies along to whatever host a redirect names.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    reply->setProperty("limit", limit);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, limit](qint64 received, qint64 total) {
        // Aborts as soon as the received count or the announced total passes the limit, so an
        // oversized body is not read in full.
        if (received > limit || total > limit) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { fetched(reply); });
}

void PushExtensionKit::fetched(QNetworkReply *reply)
{
    reply->deleteLater();
    m_reply.clear();
    const QUrl url = reply->request().url();
    const qint64 limit = reply->property("limit").toLongLong();
    const QByteArray bytes = reply->property("tooLarge").toBool() ? QByteArray() : reply->readAll();
    // The bytes read are checked as well as the flag set during progress; a limit below 10 MB
    // means the remaining total, not the per-file bound, cut the download.
    if (reply->property("tooLarge").toBool() || bytes.size() > limit)
        fail(url, limit < MaximumMediaBytes ? QStringLiteral("past the 20 MB of media a notification may take")
                                            : QStringLiteral("larger than 10 MB"));
    else if (reply->error() != QNetworkReply::NoError)
        fail(url, QStringLiteral("download failed (status %1, error %2)")
                      .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                      .arg(int(reply->error())));
    else
        saveMedia(url, bytes);
    // Every reply, good or failed, moves on to the next address, so one failure does not end the
    // request.
    fetchNext();
}

// Pictures are told apart like the pictures the web home saves: other image types (SVG, which
// can carry scripts, and the text formats) are refused. Audio and video go by their signatures.
QString PushExtensionKit::mediaTypeOf(const QByteArray &bytes)
{
    const QByteArray picture = PictureFormat::sniff(bytes);
    if (!picture.isEmpty())
        return PictureFormat::mediaType(picture);
    const QMimeType type = QMimeDatabase().mimeTypeForData(bytes);
    const QString name = type.name();
    // Types the MIME database derives from text/plain are refused before the audio and video
    // check, so only those two families pass here.
    if (type.inherits(QStringLiteral("text/plain")))
        return QString();
    return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ? name : QString();
}

bool PushExtensionKit::saveMedia(const QUrl &url, const QByteArray &bytes)
{
    const QString mediaType = mediaTypeOf(bytes);
    if (mediaType.isEmpty()) {
        fail(url, QStringLiteral("not an image, audio or video (%1)").arg(QMimeDatabase().mimeTypeForData(bytes).name()));
        return false;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForName(mediaType);
    const QString folder = mediaFolder();
    // A random identifier names the file, so nothing from the address or the server reaches the
    // path.
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The suffix is kept only when it is one to eight lowercase letters or digits; otherwise the
    // file gets no suffix.
    static const QRegularExpression plainSuffix(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = type.preferredSuffix().toLower();
    const QString name = identifier + (plainSuffix.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString());
    QFile file(QDir(folder).filePath(name));
    // NewOnly refuses to overwrite an existing file, the permissions leave it to the owner alone,
    // and a short write counts as a failure.
    if (folder.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size()) {
        fail(url, QStringLiteral("could not be stored"));
        // Removes any partly written file so no broken attachment stays behind.
        file.remove();
        return false;
    }
    file.close();
    m_storedBytes += bytes.size();
    m_attachments << NotificationAttachment{identifier, QUrl::fromLocalFile(file.fileName()), mediaType};
    return true;
}

void PushExtensionKit::fail(const QUrl &url, const QString &why)
{
    const QString text = url.isEmpty() ? why : QStringLiteral("media %1: %2").arg(shown(url), why);
    // Each error has the domain PushExtensionKit and code 1, with the text under
    // NSLocalizedDescription.
    m_errors << Error(QStringLiteral("PushExtensionKit"), 1, {{QStringLiteral("NSLocalizedDescription"), text}});
    log(QStringLiteral("PushExtensionKit: ") + text);
}

void PushExtensionKit::finish()
{
    // Taken out and cleared before the call so it runs at most once, and the generation bump makes
    // any step still queued do nothing.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    ++m_generation;
    if (completion)
        completion(m_attachments, m_errors);
}

} // namespace platform
