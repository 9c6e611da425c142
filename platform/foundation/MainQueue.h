#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

// Work on the main thread, now or after a delay measured by the platform Clock.
class MainQueue
{
public:
    using Token = quint64;

    // Runs work on the main thread after `seconds` of Clock time (0 = on the next turn of the
    // event loop). Safe to call from any thread. Returns a token for cancel().
    static Token after(double seconds, std::function<void()> work);
    // Like after(), but the work is dropped when `context` is destroyed before it is due.
    static Token after(double seconds, QObject *context, std::function<void()> work);
    static Token async(std::function<void()> work) { return after(0, std::move(work)); }

    static void cancel(Token token);

    // Number of pending pieces of work (tests and diagnostics).
    static int pendingCount();
    // Drops every pending piece of work (test isolation).
    static void clear();
};

} // namespace platform
