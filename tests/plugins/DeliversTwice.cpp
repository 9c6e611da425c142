// Delivers when time is up, then once more with other content.
#include "platform/kits/push/NotificationServiceExtension.h"

class DeliversTwice : public platform::NotificationServiceExtension
{
public:
    void didReceiveNotificationRequest(const platform::NotificationRequest &request, ContentHandler contentHandler) override
    {
        // Keeps the content and handler and delivers nothing yet; the handler is moved in because
        // it must outlive this call.
        m_content = request.content;
        m_handler = std::move(contentHandler);
    }
    void serviceExtensionTimeWillExpire() override
    {
        m_content.title = QStringLiteral("first");
        // The same stored handler runs twice: first with the title "first", then with "second",
        // over the same content.
        m_handler(m_content);
        m_content.title = QStringLiteral("second");
        m_handler(m_content);
    }

private:
    platform::NotificationContent m_content;
    ContentHandler m_handler;
};

ZANQ_NOTIFICATION_SERVICE_EXTENSION(DeliversTwice)
