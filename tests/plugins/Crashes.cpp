// Crashes on the request.
#include "platform/kits/push/NotificationServiceExtension.h"

#include <cstdlib>

class Crashes : public platform::NotificationServiceExtension
{
public:
    // Aborts the process on any request without calling the handler, so nothing is delivered.
    void didReceiveNotificationRequest(const platform::NotificationRequest &, ContentHandler) override { std::abort(); }
    void serviceExtensionTimeWillExpire() override {}
};

ZANQ_NOTIFICATION_SERVICE_EXTENSION(Crashes)
