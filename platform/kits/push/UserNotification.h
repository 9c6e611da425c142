#pragma once

#include "platform/kits/push/NotificationRequest.h"

#include <QDateTime>

namespace platform {

// A notification as delivered: the request and when it was delivered.
struct UserNotification
{
    QDateTime date;
    NotificationRequest request;
};

} // namespace platform
