#pragma once

#include "platform/kits/push/NotificationContent.h"

#include <QString>

namespace platform {

// A notification to show: its identifier, its content and what caused it.
struct NotificationRequest
{
    enum class Trigger { Push, Local };

    QString identifier;
    NotificationContent content;
    Trigger trigger = Trigger::Push;

    bool isPush() const { return trigger == Trigger::Push; }
};

} // namespace platform
