#pragma once

#include <QtGlobal>

namespace platform {

// The one source of time for delays, retries, countdowns, timeouts and animations.
// Real time in the running program; tests switch to manual time and move it with advance().
class Clock
{
public:
    // Seconds since an arbitrary start, monotonic.
    static double now();

    static bool isManual();
    // Entering manual mode freezes the clock at its current value, rounded up to a whole second
    // so that times computed from it in tests are exact; leaving it resumes real time from
    // there (the clock never runs backwards). Time is kept in whole nanoseconds.
    // In real mode advance() does nothing but log.
    static void setManual(bool manual);

    // Manual mode only: moves time forward step by step, running every piece of main-queue work
    // that falls due, in due order (ties in scheduling order), and processing Qt events between
    // steps so that work scheduled by due work runs too when it falls inside the interval.
    static void advance(double seconds);

    // Wall-clock time in milliseconds since the epoch (dates written to files, not delays).
    static qint64 wallMillis();
};

} // namespace platform
