#include "platform/net/HttpClient.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/NetworkAccess.h"
#include "platform/net/Reachability.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrlQuery>

#include <utility>

namespace platform {

namespace {

QString describeError(qint64 code)
{
    switch (code) {
    case HttpError::Cancelled: return QStringLiteral("cancelled");
    case HttpError::BadURL: return QStringLiteral("bad URL");
    case HttpError::DataLengthExceedsMaximum: return QStringLiteral("The requested resource exceeds the maximum size allowed.");
    case HttpError::TimedOut: return QStringLiteral("The request timed out.");
    case HttpError::UnsupportedURL: return QStringLiteral("unsupported URL");
    case HttpError::CannotFindHost: return QStringLiteral("A server with the specified hostname could not be found.");
    case HttpError::CannotConnectToHost: return QStringLiteral("Could not connect to the server.");
    case HttpError::NetworkConnectionLost: return QStringLiteral("The network connection was lost.");
    case HttpError::NotConnectedToInternet: return QStringLiteral("The Internet connection appears to be offline.");
    case HttpError::SecureConnectionFailed:
        return QStringLiteral("An SSL error has occurred and a secure connection to the server cannot be made.");
    default: return QStringLiteral("An unknown error occurred.");
    }
}

HttpError makeError(qint64 code, const QString &description = QString())
{
    return HttpError{code, description.isEmpty() ? describeError(code) : description};
}

qint64 transportErrorCode(QNetworkReply::NetworkError error)
{
    qint64 code = HttpError::Unknown;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: code = HttpError::CannotConnectToHost; break;
    case QNetworkReply::HostNotFoundError: code = HttpError::CannotFindHost; break;
    case QNetworkReply::RemoteHostClosedError: code = HttpError::NetworkConnectionLost; break;
    case QNetworkReply::TimeoutError: code = HttpError::TimedOut; break;
    case QNetworkReply::OperationCanceledError: code = HttpError::Cancelled; break;
    case QNetworkReply::SslHandshakeFailedError: code = HttpError::SecureConnectionFailed; break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError: code = HttpError::NotConnectedToInternet; break;
    case QNetworkReply::ProtocolUnknownError: code = HttpError::UnsupportedURL; break;
    default: break;
    }
    // Without a network the phone reports every failure to reach a host as "offline".
    const bool reachFailure = code == HttpError::CannotConnectToHost || code == HttpError::CannotFindHost
        || code == HttpError::NetworkConnectionLost || code == HttpError::Unknown;
    if (reachFailure && Reachability::shared()->status() == Reachability::NotReachable)
        code = HttpError::NotConnectedToInternet;
    return code;
}

// A text as the portal reads it: percent-encoded UTF-8 of everything but unreserved characters,
// '/' and '?'. QUrlQuery takes its texts encoded: left to itself it would keep sub-delimiters
// such as '+' (read as a space) and read a '%' in a text as an escape.
QString encodedText(const QString &text)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("/?")));
    return encoded.isNull() ? QString(QLatin1String("")) : encoded;   // an empty value keeps its '='
}

// Adds the pairs of one value: a nested dictionary as field[key]=value (a QVariantMap walks its
// keys in ascending order), an array as field[]=value, nil and null as the field alone.
void addPairs(QUrlQuery &query, const QString &field, const QVariant &value)
{
    if (isDictionary(value)) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            addPairs(query, field.isEmpty() ? it.key() : field + '[' + it.key() + ']', it.value());
    } else if (isArray(value)) {
        for (const QVariant &item : value.toList())
            addPairs(query, field + QStringLiteral("[]"), item);
    } else if (isNil(value) || isNull(value)) {
        query.addQueryItem(encodedText(field), QString());
    } else {
        query.addQueryItem(encodedText(field), encodedText(describe(value)));
    }
}

// Why an address cannot be requested (an HttpError code), or 0.
qint64 refusalOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return HttpError::BadURL;
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        && scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return HttpError::UnsupportedURL;
    return 0;
}

// scheme://host:port, for log lines: a path or query may carry secrets.
QString originOf(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool isRedirect(int status)
{
    return (status >= 301 && status <= 303) || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

struct HttpClient::Private
{
    double timeout = 60.0;
    QList<QPair<QByteArray, QByteArray>> headerFields;
    int firstStatus = 200;
    int lastStatus = 299;
    QStringList contentTypes;
    qint64 maximumBodySize = Configuration::instance().maximumReplyBytes();

    QByteArray method;
    QByteArray body;
    QByteArray defaultContentType;
    int redirects = 0;
    QPointer<QNetworkReply> reply;
    MainQueue::Token timeoutToken = 0;
    Completion completion;
    QUrl url;
    bool running = false;
};

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    // Requests always run on the main thread; a client made elsewhere moves there.
    if (!parent && !isMainThread() && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

HttpClient::~HttpClient()
{
    d->completion = nullptr;
    if (d->timeoutToken)
        MainQueue::cancel(d->timeoutToken);
    if (d->reply) {
        d->reply->disconnect(this);
        d->reply->abort();
        d->reply->deleteLater();
    }
    delete d;
}

void HttpClient::setTimeoutInterval(double seconds) { d->timeout = seconds; }
double HttpClient::timeoutInterval() const { return d->timeout; }

void HttpClient::setValue(const QString &value, const QString &headerField)
{
    const QByteArray name = headerField.toLatin1();
    d->headerFields.removeIf([&](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isNull())
        d->headerFields.append({name, value.toUtf8()});
}

void HttpClient::setAcceptableStatusCodes(int first, int last)
{
    d->firstStatus = first;
    d->lastStatus = last;
}

void HttpClient::setAcceptableContentTypes(const QStringList &types) { d->contentTypes = types; }
QStringList HttpClient::acceptableContentTypes() const { return d->contentTypes; }
void HttpClient::setMaximumBodySize(qint64 bytes) { d->maximumBodySize = bytes; }
qint64 HttpClient::maximumBodySize() const { return d->maximumBodySize; }

bool HttpClient::isRunning() const { return d->running; }
QUrl HttpClient::requestURL() const { return d->url; }

QByteArray HttpClient::queryString(const QVariantMap &parameters)
{
    QUrlQuery query;
    addPairs(query, QString(), parameters);
    return query.query(QUrl::FullyEncoded).toLatin1();
}

QString HttpClient::addressWithQuery(const QString &address, const QByteArray &query)
{
    if (query.isEmpty())
        return address;
    const int mark = address.indexOf('?');
    if (mark < 0)
        return address + '?' + QString::fromLatin1(query);
    const bool emptyQuery = mark == address.size() - 1;
    return address + (emptyQuery ? QString() : QStringLiteral("&")) + QString::fromLatin1(query);
}

void HttpClient::GET(const QString &address, const QVariantMap &parameters, Completion completion)
{
    start(QByteArrayLiteral("GET"), address, queryString(parameters), {}, {}, std::move(completion));
}

void HttpClient::POST(const QString &address, const QVariantMap &parameters, Completion completion)
{
    start(QByteArrayLiteral("POST"), address, {}, queryString(parameters),
          QByteArrayLiteral("application/x-www-form-urlencoded"), std::move(completion));
}

void HttpClient::PUT(const QString &address, const QByteArray &body, Completion completion)
{
    start(QByteArrayLiteral("PUT"), address, {}, body, {}, std::move(completion));
}

void HttpClient::start(const QByteArray &method, const QString &address, const QByteArray &query,
                       const QByteArray &body, const QByteArray &defaultContentType, Completion completion)
{
    if (!isMainThread()) {
        QMetaObject::invokeMethod(this, [=, this]() mutable {
            start(method, address, query, body, defaultContentType, std::move(completion));
        }, Qt::QueuedConnection);
        return;
    }
    if (d->running)
        cancel();
    d->completion = std::move(completion);
    d->running = true;
    d->url = QUrl(addressWithQuery(address, query), QUrl::TolerantMode);
    if (const qint64 refusal = refusalOf(d->url)) {
        deliverLater({}, makeError(refusal));
        return;
    }

    d->method = method;
    d->body = body;
    d->defaultContentType = defaultContentType;
    d->redirects = 0;
    send(d->url);
    // No context object to watch: every end of the request, the destructor included, cancels
    // the token, and watching one costs a connection per request.
    d->timeoutToken = MainQueue::after(d->timeout, [this] { abortWith(HttpError::TimedOut); });
}

// Redirects are not left to Qt, which takes every header field (Authorization, the first host's
// cookies) and a 307 or 308 body to whatever address a redirect names, and which mixes the header
// fields of the redirect answer into those of the final one. replyFinished() follows them.
void HttpClient::send(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    bool hasContentType = false;
    for (const auto &field : d->headerFields) {
        request.setRawHeader(field.first, field.second);
        hasContentType |= field.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasContentType && !d->defaultContentType.isEmpty() && d->method != "GET")
        request.setRawHeader("Content-Type", d->defaultContentType);

    QNetworkAccessManager *manager = NetworkAccess::manager();
    QNetworkReply *reply = d->method == "GET" ? manager->get(request)
                                              : manager->sendCustomRequest(request, d->method, d->body);
    d->reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpClient::checkBodySize);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::checkBodySize);
    connect(reply, &QNetworkReply::finished, this, &HttpClient::replyFinished);
}

// A redirect is followed within the origin of the request only, as a fresh request: 303, and 301
// or 302 of a POST, as a GET without a body; the others keep the method and the body. One that
// leads elsewhere is the answer, as a failure.
bool HttpClient::followRedirect(const HttpResponse &response)
{
    static constexpr int kMaximumRedirects = 16;
    const int status = response.statusCode;
    const QByteArray location = response.header("Location");
    if (!isRedirect(status) || location.isEmpty())
        return false;
    const QUrl target = response.url.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || !sameOrigin(target, d->url)) {
        log(QStringLiteral("HTTP: did not follow the redirect (%1) from %2 to %3, another origin")
                .arg(status)
                .arg(originOf(d->url), originOf(target)));
        return false;
    }
    if (++d->redirects > kMaximumRedirects)
        return false;
    if (status == 303 || ((status == 301 || status == 302) && d->method == "POST")) {
        d->method = QByteArrayLiteral("GET");
        d->body.clear();
    }
    send(target);
    return true;
}

void HttpClient::cancel()
{
    if (!d->running)
        return;
    abortWith(HttpError::Cancelled, /*later=*/true);
}

void HttpClient::abortWith(qint64 code, bool later)
{
    if (d->timeoutToken) {
        MainQueue::cancel(d->timeoutToken);
        d->timeoutToken = 0;
    }
    HttpResponse response;
    if (QNetworkReply *reply = d->reply) {
        d->reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (later)
        deliverLater(response, makeError(code));
    else
        deliver(response, makeError(code));
}

void HttpClient::replyFinished()
{
    QNetworkReply *reply = d->reply;
    if (!reply)
        return;
    d->reply = nullptr;

    HttpResponse response;
    response.url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpError error;
    if (status.isValid()) {
        response.statusCode = status.toInt();
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        if (followRedirect(response)) {
            reply->deleteLater();
            return;
        }
        error = validate(response);
        if (!error.isError() && isRedirect(response.statusCode) && response.header("Location").size())
            error = makeError(HttpError::BadServerResponse, QStringLiteral("Request failed: (%1)").arg(response.statusCode));
    } else {
        error = makeError(transportErrorCode(reply->error()));
    }
    // The caller hears first; tidying up waits until it has (it may start its next request).
    // Only locals are used after delivering: the completion may destroy this client.
    const MainQueue::Token timeout = std::exchange(d->timeoutToken, 0);
    deliver(response, error);
    reply->deleteLater();
    MainQueue::cancel(timeout);
}

// Checked as every piece of the body arrives, so neither a huge nor an endless body piles up in
// memory; the announced length stops a reply before its body is read at all.
void HttpClient::checkBodySize()
{
    QNetworkReply *reply = d->reply;
    if (!reply || d->maximumBodySize <= 0)
        return;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (qMax(announced, reply->bytesAvailable()) <= d->maximumBodySize)
        return;
    log(QStringLiteral("HTTP: the reply from %1 is larger than %2 bytes; stopped reading it")
            .arg(d->url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment))
            .arg(d->maximumBodySize));
    abortWith(HttpError::DataLengthExceedsMaximum);
}

HttpError HttpClient::validate(const HttpResponse &response) const
{
    HttpError error;
    if (!d->contentTypes.isEmpty() && !response.hasMimeType(d->contentTypes)) {
        const QString mime = response.mimeType();
        const bool noContent = mime.isEmpty() && response.body.isEmpty();
        if (!noContent) {
            error = makeError(HttpError::CannotDecodeContentData,
                              QStringLiteral("Request failed: unacceptable content-type: %1").arg(mime));
        }
    }
    // A refused status wins over a refused content type, as on the phone.
    if (response.statusCode < d->firstStatus || response.statusCode > d->lastStatus) {
        error = makeError(HttpError::BadServerResponse,
                          QStringLiteral("Request failed: (%1)").arg(response.statusCode));
    }
    return error;
}

void HttpClient::deliverLater(const HttpResponse &response, const HttpError &error)
{
    finish(response, error, /*later=*/true);
}

void HttpClient::deliver(const HttpResponse &response, const HttpError &error)
{
    finish(response, error, /*later=*/false);
}

void HttpClient::finish(const HttpResponse &response, const HttpError &error, bool later)
{
    if (!d->running)
        return;
    d->running = false;
    Completion completion = std::move(d->completion);
    d->completion = nullptr;
    auto run = [self = QPointer<HttpClient>(this), completion = std::move(completion), response, error] {
        if (completion)
            completion(response, error);
        if (self)
            emit self->finished();
    };
    if (later)
        QMetaObject::invokeMethod(this, std::move(run), Qt::QueuedConnection);
    else
        run();
}

} // namespace platform
