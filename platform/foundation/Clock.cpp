/*
 * Forwards the monotonic clock and its manual mode to the main-queue scheduler, so that delays and
 * scheduled work share one time, while wall time comes from Qt directly.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/MainQueueScheduler.h"

#include <QDateTime>

namespace platform {

double Clock::now()
{
    return MainQueueScheduler::instance().now();
}

bool Clock::isManual()
{
    return MainQueueScheduler::instance().isManual();
}

void Clock::setManual(bool manual)
{
    MainQueueScheduler::instance().setManual(manual);
}

void Clock::advance(double seconds)
{
    MainQueueScheduler::instance().advance(seconds);
}

qint64 Clock::wallMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace platform
