#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

class QHttpServerRequest;

namespace portalsim {

// One request as a local server of the project (the local portal, the tests' server) received
// and recorded it.
struct ReceivedRequest
{
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static ReceivedRequest from(const QHttpServerRequest &request);

    QString path() const { return url.path(); }
    QUrlQuery query() const { return QUrlQuery(url); }
    QString queryValue(const QString &key) const;
    bool hasQueryItem(const QString &key) const { return query().hasQueryItem(key); }
    // The portal's operation ("start" in the query).
    QString start() const { return queryValue(QStringLiteral("start")); }
    // The site code in a per-school address ("/gp/<code>/do", "/local/<code>/do"); empty otherwise.
    QString organization() const;
    // A member of a form-encoded body (form encoding writes a space as '+').
    QString formValue(const QString &key) const;
    QByteArray header(const QByteArray &name) const;
};

} // namespace portalsim
