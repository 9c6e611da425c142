#pragma once

#include <functional>

namespace testsupport {

// Processes Qt events until the predicate holds; false when it still does not after the limit.
// Between checks it blocks until the next event arrives (a socket, a posted reply of the web
// engine, a timer tick), never sleeping, so every event is handled as soon as it comes and the
// wait ends at once when it can. It never moves the manual clock.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 20000);

} // namespace testsupport
