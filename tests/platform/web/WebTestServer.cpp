/*
 * Serves fixed UTF-8 HTML pages from the loopback address on whatever port listen returned, noting
 * each request's User-Agent; url() builds addresses on that same port.
 */
#include "WebTestServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

WebTestServer::WebTestServer()
{
    m_port = m_server.listen(QHostAddress::LocalHost);
}

void WebTestServer::addPage(const QString &path, const QString &html)
{
    m_server.route(path, [this, html](const QHttpServerRequest &request) {
        // Overwritten on every request to any page, so it holds only the latest fetch.
        m_lastUserAgent = request.value("User-Agent");
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8());
    });
}

QUrl WebTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}
