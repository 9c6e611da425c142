/*
 * Builds PortalReply values. envelope wraps code, msg and data in one JSON object, json serialises
 * any variant compactly, raw carries bytes of a chosen type, and held marks a reply that is kept
 * unanswered.
 */
#include "tools/portal-sim/PortalReply.h"

#include <QJsonDocument>

namespace portalsim {

PortalReply PortalReply::envelope(int code, const QVariant &data, const QString &msg)
{
    QVariantMap body{{QStringLiteral("code"), code}};
    // msg is left out only when null; an empty but non-null text is kept.
    if (!msg.isNull())
        body.insert(QStringLiteral("msg"), msg);
    if (data.isValid())
        body.insert(QStringLiteral("data"), data);
    return json(body);
}

PortalReply PortalReply::json(const QVariant &value, int status)
{
    PortalReply reply;
    reply.status = status;
    reply.body = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only objects and arrays, so a bare value serialises to nothing. It is
    // wrapped in a one-element list and the brackets trimmed, e.g. 42 gives "[42]" and then "42".
    if (reply.body.isEmpty())   // a bare value (number, text, null)
        reply.body = QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return reply;
}

PortalReply PortalReply::raw(const QByteArray &body, const QByteArray &contentType, int status)
{
    PortalReply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

PortalReply PortalReply::held()
{
    PortalReply reply;
    reply.hold = true;
    return reply;
}

} // namespace portalsim
