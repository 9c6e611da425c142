#pragma once

#include "platform/kits/push/NotificationServiceExtension.h"

#include <QByteArray>
#include <functional>

namespace platform {

// The extension host's side of one request: reads what the program writes to the host, one JSON
// object a line, and drives the plug-in's service with it.
//   {"identifier": "..", "content": {..}}   the request (only the first counts)
//   {"command": "expire"}                    the request's time is up
// Anything else is refused with a log line. The first content the service delivers is handed to
// `delivered` as one JSON line (later deliveries are dropped).
class ExtensionHostSession
{
public:
    using Delivered = std::function<void(const QByteArray &line)>;

    static constexpr qsizetype LongestLine = 1024 * 1024;

    // The service is not owned and must outlive the session's use of it.
    ExtensionHostSession(NotificationServiceExtension *service, Delivered delivered);

    // Bytes as they arrived, in any pieces. False once a line grows past LongestLine: the input
    // is then broken and the rest is not read.
    bool feed(const QByteArray &bytes);

    bool hasDelivered() const { return m_delivered; }

private:
    void handle(const QByteArray &line);
    void deliver(const NotificationContent &content);

    NotificationServiceExtension *m_service;
    Delivered m_deliveredLine;
    QByteArray m_buffer;
    bool m_broken = false;
    bool m_started = false;
    bool m_delivered = false;
};

} // namespace platform
