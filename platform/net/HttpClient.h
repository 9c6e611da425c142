#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace platform {

// One HTTP exchange, as the phone's session managers make them: a fresh client per request,
// every client sharing the one persistent cookie store (CookieStore::shared()).
//
// - GET sends the parameters as a query string, POST as a form body, PUT sends a given body;
//   request header fields are set with setValue().
// - The answer is validated: the status must fall in the acceptable range (200-299 unless set)
//   and, when acceptable content types are set, the content type must be one of them (an empty
//   body without a content type passes). A refused answer still carries the response.
// - The body is read up to a limit (the configuration's "maximumReplyBytes" unless set): a reply
//   that announces or sends more is stopped at once, what was read is dropped, and the completion
//   gets HttpError::DataLengthExceedsMaximum.
// - A redirect is followed only within the origin of the request (scheme, host and port), at
//   most 16 times, each time as a fresh request; an answer that redirects elsewhere (or once
//   too often) is the answer, as a failure.
// - The timeout runs on the platform clock, so a test on the manual clock times out by advance().
// - The completion runs once, on the main thread, never from inside the call that started the
//   request. Destroying the client drops a running request without completion.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // error.isError() is false on success.
    using Completion = std::function<void(const HttpResponse &response, const HttpError &error)>;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    void setTimeoutInterval(double seconds);            // default 60 s
    double timeoutInterval() const;
    void setValue(const QString &value, const QString &headerField);
    void setAcceptableStatusCodes(int first, int last);
    void setAcceptableContentTypes(const QStringList &types); // empty: any type
    // See above; 0 or less: no limit.
    void setMaximumBodySize(qint64 bytes);
    qint64 maximumBodySize() const;
    QStringList acceptableContentTypes() const;

    void GET(const QString &address, const QVariantMap &parameters, Completion completion);
    void POST(const QString &address, const QVariantMap &parameters, Completion completion);
    void PUT(const QString &address, const QByteArray &body, Completion completion);

    // Stops the running request; its completion receives HttpError::Cancelled.
    void cancel();
    bool isRunning() const;
    // The address actually requested (with the query of a GET); empty before a request.
    QUrl requestURL() const;

    // The form/query encoding: keys in ascending order, nested dictionaries as key[sub]=value,
    // arrays as key[]=value, values percent-encoded except unreserved characters, '/' and '?'.
    static QByteArray queryString(const QVariantMap &parameters);
    // The address with the query appended ('?', or '&' after a non-empty query).
    static QString addressWithQuery(const QString &address, const QByteArray &query);

signals:
    void finished();

private:
    void start(const QByteArray &method, const QString &address, const QByteArray &query, const QByteArray &body,
               const QByteArray &defaultContentType, Completion completion);
    void send(const QUrl &url);
    bool followRedirect(const HttpResponse &response);
    void abortWith(qint64 code, bool later = false);
    void replyFinished();
    void checkBodySize();
    HttpError validate(const HttpResponse &response) const;
    void deliver(const HttpResponse &response, const HttpError &error);
    void deliverLater(const HttpResponse &response, const HttpError &error);
    void finish(const HttpResponse &response, const HttpError &error, bool later);

    struct Private;
    Private *d;
};

} // namespace platform
