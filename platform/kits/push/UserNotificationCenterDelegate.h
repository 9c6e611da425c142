#pragma once

#include "platform/kits/push/NotificationResponse.h"
#include "platform/kits/push/UserNotification.h"

#include <functional>

namespace platform {

class UserNotificationCenter;

// Hears the notification centre, on the main thread.
class UserNotificationCenterDelegate
{
public:
    // Presentation options for the foreground completion.
    enum PresentationOption { Badge = 1, Sound = 2, Alert = 4 };

    virtual ~UserNotificationCenterDelegate() = default;

    // A notification arrives while the application is in the foreground; the completion says how
    // it is presented (0: not at all).
    virtual void userNotificationCenter(UserNotificationCenter *center, const UserNotification &notification,
                                        std::function<void(int options)> completion) = 0;
    // The user activated (or dismissed) a shown notification.
    virtual void userNotificationCenter(UserNotificationCenter *center, const NotificationResponse &response,
                                        std::function<void()> completion) = 0;
};

} // namespace platform
