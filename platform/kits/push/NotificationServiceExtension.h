#pragma once

#include "platform/kits/push/NotificationContent.h"
#include "platform/kits/push/NotificationRequest.h"

#include <QtGlobal>
#include <functional>

namespace platform {

// What a notification service plug-in offers: it receives a notification that may be changed
// before it is shown, and hands back the content to show through the content handler. The
// extension host loads the plug-in in a process of its own, gives it one request, and calls
// serviceExtensionTimeWillExpire() when the request's time is up.
class NotificationServiceExtension
{
public:
    using ContentHandler = std::function<void(const NotificationContent &content)>;

    virtual ~NotificationServiceExtension() = default;
    virtual void didReceiveNotificationRequest(const NotificationRequest &request, ContentHandler contentHandler) = 0;
    virtual void serviceExtensionTimeWillExpire() = 0;
};

} // namespace platform

// Names the plug-in's principal class; the host makes one instance per request through it.
#define ZANQ_NOTIFICATION_SERVICE_EXTENSION(ClassName)                                                  \
    extern "C" Q_DECL_EXPORT platform::NotificationServiceExtension *zanq_make_notification_service() \
    {                                                                                                   \
        return new ClassName;                                                                           \
    }
