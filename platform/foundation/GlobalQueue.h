#pragma once

#include <functional>

namespace platform {

// Work off the main thread, on a shared pool of background threads (the phone's global queue of
// default priority). Pieces run concurrently and in no guaranteed order; results go back to the
// main thread through MainQueue.
class GlobalQueue
{
public:
    static void async(std::function<void()> work);

    // Blocks until every piece started so far has finished (tests and benchmarks).
    static void waitForIdle();
};

} // namespace platform
