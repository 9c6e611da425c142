#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

// Work on the main thread, now or after a delay measured by the platform Clock.
// Work runs in due order, ties in scheduling order, each piece on its own turn of the event
// loop: work scheduled by running work waits at least for the next turn, even with no delay.
// Manual clock (tests): work whose time has come runs at the next turn of the event loop or
// inside Clock::advance(); time itself moves only with advance(), so delayed work waits for it.
// Tests run zero-delay work with Clock::advance(0).
class MainQueue
{
public:
    using Token = quint64;

    // Runs work on the main thread after `seconds` of Clock time (0 = on the next turn of the
    // event loop). Safe to call from any thread. Returns a token for cancel().
    static Token after(double seconds, std::function<void()> work);
    // Like after(), but the work is dropped when `context` is destroyed before it is due
    // (a null context counts as destroyed: nothing is scheduled and the token is 0).
    static Token after(double seconds, QObject *context, std::function<void()> work);
    static Token async(std::function<void()> work) { return after(0, std::move(work)); }
    // Runs work on the main thread and returns once it has run (at once on the main thread). The
    // main thread must not be waiting on the calling thread meanwhile.
    static void sync(const std::function<void()> &work);

    static void cancel(Token token);

    // Number of pending pieces of work (tests and diagnostics).
    static int pendingCount();
    // Drops every pending piece of work (test isolation).
    static void clear();
};

} // namespace platform
