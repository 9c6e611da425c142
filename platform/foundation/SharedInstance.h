#pragma once

#include "platform/foundation/TestHooks.h"

#include <QObject>
#include <mutex>

namespace platform {

// The one instance of the QObject class T for the run, made on first use (from any thread) by `make`, which the
// class passes so that its constructor may stay private. The test harness's reset deletes it,
// so that every test case starts as a fresh run.
template<typename T>
T *sharedInstance(T *(*make)())
{
    static T *instance = nullptr;
    static std::once_flag hooked;
    static std::mutex creation;
    std::call_once(hooked, [] {
        TestHooks::onReset([] {
            const std::lock_guard<std::mutex> lock(creation);
            // Through QObject, whose destructor is public even when T keeps its own private.
            delete static_cast<QObject *>(instance);
            instance = nullptr;
        });
    });
    const std::lock_guard<std::mutex> lock(creation);
    if (!instance)
        instance = make();
    return instance;
}

} // namespace platform
