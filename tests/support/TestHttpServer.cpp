/*
 * Runs a local HTTP server that records every request before asking the handler for a reply, so
 * requests() also lists requests that are held without an answer. Replies are written through the
 * portal simulator's shared reply writer. closedPort() borrows a free port and releases it again.
 */
#include "support/TestHttpServer.h"

#include "tools/portal-sim/HttpExchange.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

TestHttpServer::TestHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system choose a free port; m_port stays 0 when listening fails.
    m_port = listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

bool TestHttpServer::waitForRequests(int count)
{
    return waitUntil([&] { return m_requests.size() >= count; });
}

bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const ReceivedRequest received = ReceivedRequest::from(request);
    m_requests.append(received);

    CannedReply reply = m_handler ? m_handler(received) : CannedReply{404, "text/plain", "no handler", {}, false};
    // Returning true without a responder leaves the socket open and unanswered, so the client
    // waits until its own timeout.
    if (reply.hold)
        return true;
    QHttpServerResponder responder = makeResponder(request, socket);
    portalsim::writeHttpReply(responder, reply.status, reply.contentType, reply.headers, reply.body);
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

quint16 closedPort()
{
    // After close nothing listens there, unless another process takes the port in the meantime.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testsupport
