#pragma once

#include "platform/foundation/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace kitstest {

// Processes events (and due main-queue work) until the condition holds. The deadline only stops
// a broken case from hanging; nothing here measures speed.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 20000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        if (platform::Clock::isManual())
            platform::Clock::advance(0);
    }
    return true;
}

} // namespace kitstest
