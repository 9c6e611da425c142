#pragma once

#include "platform/foundation/MainQueue.h"

#include <QPointer>
#include <functional>
#include <utility>

namespace platform {

// Work off the main thread, on a shared pool of background threads (the phone's global queue of
// default priority). Pieces run concurrently and in no guaranteed order; results go back to the
// main thread through MainQueue.
class GlobalQueue
{
public:
    static void async(std::function<void()> work);

    // Runs `work` in the background and hands its result to `done` on the main thread, unless
    // `context` (when one is given) has been destroyed by then. The context is watched from the
    // calling thread, where it lives.
    template <typename Work, typename Done>
    static void asyncThen(QObject *context, Work work, Done done)
    {
        const bool hasContext = context != nullptr;
        const QPointer<QObject> guard(context);
        async([work = std::move(work), done = std::move(done), hasContext, guard]() mutable {
            MainQueue::async([result = work(), done, hasContext, guard]() mutable {
                if (!hasContext || guard)
                    done(std::move(result));
            });
        });
    }

    // Blocks until every piece started so far has finished (tests and benchmarks).
    static void waitForIdle();
};

} // namespace platform
