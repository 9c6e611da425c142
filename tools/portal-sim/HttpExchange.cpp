/*
 * Shared helpers that name a Qt request method and write one complete HTTP reply through a
 * QHttpServerResponder.
 */
#include "tools/portal-sim/HttpExchange.h"

#include <QHttpServerResponder>

namespace portalsim {

QByteArray httpMethodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

void writeHttpReply(QHttpServerResponder &responder, int status, const QByteArray &contentType,
                    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    // The integer status is cast to the responder's enum as given.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    // An empty content type leaves the header out, as in the file service's part replies.
    if (!contentType.isEmpty())
        responder.writeHeader("Content-Type", contentType);
    for (const auto &field : headers)
        responder.writeHeader(field.first, field.second);
    // Content-Length is written from the body size after the caller's fields, so callers never set
    // it themselves.
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

} // namespace portalsim
