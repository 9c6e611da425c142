#pragma once

#include <QHttpServer>
#include <QString>
#include <QUrl>

// Serves fixed pages on 127.0.0.1 at a free port for the engine to load.
class WebTestServer
{
public:
    WebTestServer();

    // Serves html at path ("/page").
    void addPage(const QString &path, const QString &html);
    QUrl url(const QString &path) const;
    // The User-Agent header of the last request.
    QByteArray lastUserAgent() const { return m_lastUserAgent; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_lastUserAgent;
};
