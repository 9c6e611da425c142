#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>

namespace portalsim {

// What the local portal answers. hold = accept the request and never answer.
struct PortalReply
{
    int status = 200;
    QByteArray contentType = "application/json;charset=UTF-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false;

    // The portal's envelope {"code", "msg", "data"}; msg and data are left out when invalid.
    static PortalReply envelope(int code, const QVariant &data = QVariant(), const QString &msg = QString());
    static PortalReply success(const QVariant &data) { return envelope(200, data); }
    static PortalReply failure(int code, const QString &msg) { return envelope(code, QVariant(), msg); }
    static PortalReply json(const QVariant &value, int status = 200);
    static PortalReply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static PortalReply held();
};

} // namespace portalsim
