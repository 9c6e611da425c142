#pragma once

#include "support/Wait.h"

#include <functional>

namespace kitstest {

// Processes events, due main-queue work included, until the condition holds; blocks between
// events rather than spinning. The deadline only stops a broken case from hanging; nothing here
// measures speed.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 20000)
{
    return testsupport::waitUntil(condition, deadlineMs);
}

} // namespace kitstest
