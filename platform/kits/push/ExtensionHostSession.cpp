/*
 * Drives one plug-in service from what the program writes to the host. feed() buffers the bytes
 * and cuts them into '\n'-ended lines, and each line is parsed as a JSON object. The first request
 * object starts the service. An expire command that comes after it calls the service's expiry
 * method. The first content the service delivers is written back through the callback as one JSON
 * line.
 */
#include "platform/kits/push/ExtensionHostSession.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"

namespace platform {

namespace {

void hostLog(const QString &line)
{
    log(QStringLiteral("extension host: ") + line);
}

} // namespace

ExtensionHostSession::ExtensionHostSession(NotificationServiceExtension *service, Delivered delivered)
    : m_service(service), m_deliveredLine(std::move(delivered))
{
}

bool ExtensionHostSession::feed(const QByteArray &bytes)
{
    if (m_broken)
        return false;
    m_buffer.append(bytes);
    qsizetype end;
    // Every complete line is handled, even when one call carries several.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        handle(line);
    }
    // Only an unfinished remainder is measured, so a complete long line within one call passes.
    // Once broken, every later call returns false at once.
    if (m_buffer.size() > LongestLine) {
        hostLog(QStringLiteral("refused a line of input longer than %1 bytes").arg(LongestLine));
        m_buffer.clear();
        m_broken = true;
    }
    return !m_broken;
}

void ExtensionHostSession::handle(const QByteArray &line)
{
    bool ok = false;
    const QVariant value = jsonToVariant(line, &ok);
    if (!ok || !isDictionary(value)) {
        hostLog(QStringLiteral("refused a line of input that is not a JSON object"));
        return;
    }
    const QVariantMap message = value.toMap();
    if (message.contains(QStringLiteral("command"))) {
        // Commands that arrive before the request are dropped without a log line, since nothing is
        // running yet to expire.
        if (message.value(QStringLiteral("command")) != QStringLiteral("expire"))
            hostLog(QStringLiteral("refused an unknown command"));
        else if (m_started)
            m_service->serviceExtensionTimeWillExpire();
        return;
    }
    if (m_started) {
        hostLog(QStringLiteral("refused a second request"));
        return;
    }
    // Set before the service is called, so any later request line is refused.
    m_started = true;
    NotificationRequest request;
    request.identifier = message.value(QStringLiteral("identifier")).toString();
    request.content = NotificationContent::fromVariant(message.value(QStringLiteral("content")));
    m_service->didReceiveNotificationRequest(request, [this](const NotificationContent &content) { deliver(content); });
}

void ExtensionHostSession::deliver(const NotificationContent &content)
{
    // Repeated or late completion calls write no second line.
    if (m_delivered)
        return;
    m_delivered = true;
    m_deliveredLine(variantToJson(content.toVariant()) + '\n');
}

} // namespace platform
