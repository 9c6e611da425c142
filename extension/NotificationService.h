#pragma once

#include "platform/kits/push/NotificationServiceExtension.h"
#include "platform/kits/push/PushExtensionKit.h"

#include <memory>

// The notification service of the application: hands each changeable notification to the push
// service's kit, which may download media for it, and delivers the content with what the kit
// attached. When time runs out first, the kit is stopped and the content goes out as it is.
// The content handler runs exactly once: whichever of the kit's completion and the time-out
// comes first delivers, the other does nothing.
class NotificationService : public platform::NotificationServiceExtension
{
public:
    // The kit is made here unless one is given (tests give their own).
    explicit NotificationService(std::unique_ptr<platform::PushExtensionKit> kit = {});
    ~NotificationService() override;

    void didReceiveNotificationRequest(const platform::NotificationRequest &request, ContentHandler contentHandler) override;
    void serviceExtensionTimeWillExpire() override;

    ContentHandler contentHandler() const { return m_contentHandler; }
    platform::NotificationContent bestAttemptContent() const { return m_bestAttemptContent; }

private:
    void deliver();

    std::unique_ptr<platform::PushExtensionKit> m_kit;
    ContentHandler m_contentHandler;
    platform::NotificationContent m_bestAttemptContent;
};
