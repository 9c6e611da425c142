#pragma once

#include <functional>

namespace platform {

// Shared instances register how to forget their state, so that every test case starts as a
// fresh run. resetAll() is called by the test harness only.
class TestHooks
{
public:
    static void onReset(std::function<void()> reset);
    static void resetAll();
};

} // namespace platform
