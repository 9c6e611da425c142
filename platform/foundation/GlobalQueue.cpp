#include "platform/foundation/GlobalQueue.h"

#include <QThreadPool>

namespace platform {

namespace {

QThreadPool &pool()
{
    static QThreadPool *shared = new QThreadPool; // lives until the process ends
    return *shared;
}

} // namespace

void GlobalQueue::async(std::function<void()> work)
{
    if (work)
        pool().start(std::move(work));
}

void GlobalQueue::waitForIdle()
{
    pool().waitForDone();
}

} // namespace platform
