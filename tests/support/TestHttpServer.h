#pragma once

#include "support/Wait.h"
#include "tools/portal-sim/ReceivedRequest.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <functional>

namespace testsupport {

using portalsim::ReceivedRequest;

// What the test server answers. hold = accept the request and never answer (timeouts).
struct CannedReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false;

    static CannedReply json(const QByteArray &body, int status = 200) { return {status, "application/json", body, {}, false}; }
    static CannedReply held() { CannedReply reply; reply.hold = true; return reply; }
};

// A real HTTP server on 127.0.0.1 (a free port) inside the test process. Every request is
// recorded and answered by the handler (a 404 when none is set).
class TestHttpServer : public QAbstractHttpServer
{
public:
    using Handler = std::function<CannedReply(const ReceivedRequest &request)>;

    explicit TestHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setReply(const CannedReply &reply) { m_handler = [reply](const ReceivedRequest &) { return reply; }; }

    const QList<ReceivedRequest> &requests() const { return m_requests; }
    // Processes events until `count` requests have arrived (false after a generous limit).
    bool waitForRequests(int count);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 m_port = 0;
    Handler m_handler;
    QList<ReceivedRequest> m_requests;
};

// A port on 127.0.0.1 where nothing listens (a refused connection).
quint16 closedPort();

} // namespace testsupport
