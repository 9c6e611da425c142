// Delivers at once, with a changed title.
#include "platform/kits/push/NotificationServiceExtension.h"

class Completes : public platform::NotificationServiceExtension
{
public:
    void didReceiveNotificationRequest(const platform::NotificationRequest &request, ContentHandler contentHandler) override
    {
        // Copies the request's content so only the copy's title changes; a title "Hi" is delivered
        // as "changed: Hi".
        platform::NotificationContent content = request.content;
        content.title = QStringLiteral("changed: ") + content.title;
        contentHandler(content);
    }
    // Empty because delivery already happened inside the request call.
    void serviceExtensionTimeWillExpire() override {}
};

ZANQ_NOTIFICATION_SERVICE_EXTENSION(Completes)
