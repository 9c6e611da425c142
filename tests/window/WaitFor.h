#pragma once

#include <functional>

namespace windowtest {

// Runs the event loop, blocking until events arrive (no sleeping, no fixed steps), until the
// condition holds or the time is up. Everything the program does arrives as an event: X input,
// network replies, the web engine's messages, timers.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

// Handles the events that are already waiting.
void processPending();

} // namespace windowtest
