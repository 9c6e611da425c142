#pragma once

#include "platform/kits/push/UserNotification.h"

#include <QString>

namespace platform {

// The user's answer to a shown notification; activating it is the default action.
struct NotificationResponse
{
    static inline const QString DefaultActionIdentifier = QStringLiteral("default");
    static inline const QString DismissActionIdentifier = QStringLiteral("dismiss");

    UserNotification notification;
    QString actionIdentifier = DefaultActionIdentifier;
};

} // namespace platform
