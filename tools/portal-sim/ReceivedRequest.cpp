/*
 * Builds a ReceivedRequest from a Qt HTTP server request and answers lookups on it, parsing the
 * url or body again at each call.
 */
#include "tools/portal-sim/ReceivedRequest.h"

#include "tools/portal-sim/HttpExchange.h"

#include <QHttpServerRequest>

namespace portalsim {

ReceivedRequest ReceivedRequest::from(const QHttpServerRequest &request)
{
    return {httpMethodName(request.method()), request.url(), request.headers(), request.body()};
}

QString ReceivedRequest::queryValue(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

QString ReceivedRequest::organization() const
{
    const QStringList parts = path().split('/', Qt::SkipEmptyParts);
    // Example: "/gp/bj01/do" splits into gp, bj01, do and gives "bj01".
    return parts.size() == 3 && parts.last() == QLatin1String("do") ? parts[1] : QString();
}

QString ReceivedRequest::formValue(const QString &key) const
{
    QByteArray form = body;
    // QUrlQuery does not decode '+' as a space, so it becomes %20 first; a literal plus arrives as
    // %2B.
    form.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(form)).queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return {};
}

} // namespace portalsim
