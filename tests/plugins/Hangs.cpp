// Never delivers and, once told that time is up, stops answering altogether.
#include "platform/kits/push/NotificationServiceExtension.h"

#include <unistd.h>

class Hangs : public platform::NotificationServiceExtension
{
public:
    void didReceiveNotificationRequest(const platform::NotificationRequest &, ContentHandler) override {}
    void serviceExtensionTimeWillExpire() override
    {
        for (;;)
            ::pause();
    }
};

ZANQ_NOTIFICATION_SERVICE_EXTENSION(Hangs)
