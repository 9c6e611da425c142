#pragma once

#include <QByteArray>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>

class QHttpServerResponder;

// The parts of an HTTP exchange that every local server of the project (the local portal and
// the tests' server) handles alike.
namespace portalsim {

// "GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH", or "OTHER".
QByteArray httpMethodName(QHttpServerRequest::Method method);

// Writes a whole reply: the status line, the content type when one is given, the other header
// fields in order, the length and the body.
void writeHttpReply(QHttpServerResponder &responder, int status, const QByteArray &contentType,
                    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);

} // namespace portalsim
