#pragma once

#include <QObject>
#include <functional>

namespace platform {

// The process's first painted frame (main thread): work that the first screen does not need
// waits for it, so that it does not delay the screen. The window reports the frame; a process
// that never paints one never runs such work.
class FirstFrame
{
public:
    // Called by the window when it has painted its first frame.
    static void markPainted();
    static bool isPainted();
    // Runs `work` on the main queue once the first frame has been painted (on the next turn when
    // it already has), unless `context` is destroyed first.
    static void whenPainted(QObject *context, std::function<void()> work);
};

} // namespace platform
