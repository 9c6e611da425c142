#pragma once

#include "platform/ui/View.h"

#include <QVariant>
#include <functional>

namespace platform {

// Block animations of views. The changes block sets frames, alphas, transforms and background
// colours as usual; the getters answer the new values at once, while what is shown moves from
// the old to the new values over the duration, measured by the platform Clock (so a manual
// clock's advance() runs them). The completion is told whether the animation ran to its end
// (false when a later change of the same property took it over).
class Animation
{
public:
    using Completion = std::function<void(bool finished)>;
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

    static void animate(double duration, const std::function<void()> &changes,
                        Completion completion = {});
    static void animate(double duration, double delay, Curve curve,
                        const std::function<void()> &changes, Completion completion = {});
    // A spring: damping 1 settles without overshoot, lower values overshoot and swing back.
    static void animateSpring(double duration, double delay, double damping, double velocity,
                              const std::function<void()> &changes, Completion completion = {});

    // Moves what is shown of the view's transform along `path` (seconds since the start ->
    // transform) for `duration` seconds, then shows `to`; the model value is `to` at once, as in
    // a changes block, and a later change of the transform takes over in the same way.
    static void animateTransform(View *view, const QTransform &to, double duration,
                                 std::function<QTransform(double seconds)> path,
                                 Completion completion = {});

    // Number of animations still running (tests and diagnostics).
    static int runningCount();

private:
    friend class View;
    // Called by View's setters: inside a changes block, records the change and answers true;
    // outside one, stops a running animation of that property and answers false.
    static bool recordChange(View *view, View::Property property, const QVariant &from,
                             const QVariant &to);
    static void forget(View *view);
    static void run(double duration, double delay, Curve curve, double damping,
                    const std::function<void()> &changes, Completion completion,
                    std::function<QVariant(double seconds)> path = {});
};

} // namespace platform
