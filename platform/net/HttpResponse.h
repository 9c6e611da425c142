#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// What the server answered: status, header fields in their order, and the raw body.
struct HttpResponse
{
    int statusCode = 0;                                 // 0 when no answer arrived
    QUrl url;                                           // the address that answered
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header field, the name matched without regard to case; repeated fields are
    // joined with ", " (as the phone's response object reports them). Empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The content type without parameters, in lower case ("application/json").
    QString mimeType() const;
    // Whether mimeType() is one of the types, compared without regard to case.
    bool hasMimeType(const QStringList &types) const;
};

} // namespace platform
