/*
 * Runs block animations on one timeline, driven by the platform Clock and the main queue. run()
 * pushes a group onto a recording stack while the changes block runs, and View setters call
 * recordChange, which files each change as a track of the innermost group. A group with tracks
 * joins the running list, and each tick() shows every track's eased value, or the group's path,
 * through applyShown, then ends the groups that are past their end. A setter on a property that is
 * already animating first removes that property's running track.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QtMath>
#include <memory>

namespace platform {

namespace {

// While anything runs, a tick comes at least 60 times a second.
constexpr double kFrameInterval = 1.0 / 60.0;

struct Track
{
    // The guarded pointer lets a deleted view's track be skipped.
    QPointer<View> view;
    View::Property property;
    QVariant from;
    QVariant to;
};

struct Group
{
    double start = 0;
    double delay = 0;
    double duration = 0;
    Animation::Curve curve = Animation::Curve::EaseInOut;
    double damping = -1; // < 0: not a spring
    // When set, what is shown at a time since the start, in place of the eased way from the old
    // value to the new one.
    std::function<QVariant(double seconds)> path;
    QList<Track> tracks;
    Animation::Completion completion;
    // This is set once any track is taken over, and the completion then reports not finished even
    // if the other tracks ran to the end.
    bool takenOver = false;

    double end() const { return start + delay + duration; }
};

struct State
{
    QList<std::shared_ptr<Group>> running;
    QList<std::shared_ptr<Group>> recording; // nested changes blocks
    bool tickScheduled = false;
};

State &state()
{
    static State s;
    return s;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

QVariant interpolate(const QVariant &from, const QVariant &to, double t)
{
    switch (to.typeId()) {
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                      lerp(a.height(), b.height(), t));
    }
    case QMetaType::Double:
        return lerp(from.toDouble(), to.toDouble(), t);
    case QMetaType::QColor: {
        QColor a = from.value<QColor>(), b = to.value<QColor>();
        if (!a.isValid())
            a = QColor(b.red(), b.green(), b.blue(), 0);
        if (!b.isValid())
            b = QColor(a.red(), a.green(), a.blue(), 0);
        return QColor::fromRgbF(lerp(a.redF(), b.redF(), t), lerp(a.greenF(), b.greenF(), t),
                                lerp(a.blueF(), b.blueF(), t), lerp(a.alphaF(), b.alphaF(), t));
    }
    default:
        // Each of the nine matrix entries moves in a straight line on its own.
        if (to.canConvert<QTransform>()) {
            const QTransform a = from.value<QTransform>(), b = to.value<QTransform>();
            return QVariant::fromValue(QTransform(
                lerp(a.m11(), b.m11(), t), lerp(a.m12(), b.m12(), t), lerp(a.m13(), b.m13(), t),
                lerp(a.m21(), b.m21(), t), lerp(a.m22(), b.m22(), t), lerp(a.m23(), b.m23(), t),
                lerp(a.m31(), b.m31(), t), lerp(a.m32(), b.m32(), t), lerp(a.m33(), b.m33(), t)));
        }
        return to;
    }
}

double ease(const Group &group, double t)
{
    if (group.damping >= 0) {
        // A damped spring reaching its target at t = 1.
        const double zeta = qBound(0.05, group.damping, 1.0);
        const double omega = 12.0;
        if (zeta >= 1.0)
            return 1.0 - (1.0 + omega * t) * std::exp(-omega * t) * (1.0 - t);
        const double wd = omega * std::sqrt(1.0 - zeta * zeta);
        const double value = 1.0 - std::exp(-zeta * omega * t)
                                       * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
        // The last step is pinned to 1, so the end shows exactly the target.
        return t >= 1.0 ? 1.0 : value;
    }
    // As an example, InOutQuad gives 0.125 at progress 0.25 and 0.5 at progress 0.5.
    switch (group.curve) {
    case Animation::Curve::Linear: return t;
    case Animation::Curve::EaseIn: return QEasingCurve(QEasingCurve::InQuad).valueForProgress(t);
    case Animation::Curve::EaseOut: return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
    case Animation::Curve::EaseInOut:
        return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
    }
    return t;
}

void scheduleTick();

void tick()
{
    State &s = state();
    // The flag is cleared first, so that scheduleTick below, or an animation that a completion
    // starts, can arrange the next tick.
    s.tickScheduled = false;
    const double now = Clock::now();
    QList<std::shared_ptr<Group>> done;
    for (const auto &group : std::as_const(s.running)) {
        const double elapsed = now - group->start - group->delay;
        // A group still in its delay keeps the old values shown.
        if (elapsed < 0)
            continue;
        // The tolerance lets a tick scheduled exactly at the end count as the end despite
        // rounding.
        const bool finished = now >= group->end() - 1e-9;
        // For example, with start 0, delay 0.1 and duration 0.3, a tick at 0.25 gives elapsed 0.15
        // and progress 0.5. A zero duration jumps to 1.
        const double progress = finished || group->duration <= 0
                                    ? 1.0
                                    : qBound(0.0, elapsed / group->duration, 1.0);
        const double eased = ease(*group, progress);
        for (const Track &track : std::as_const(group->tracks)) {
            if (!track.view)
                continue;
            if (finished)
                track.view->applyShown(track.property, track.to);
            else if (group->path)
                track.view->applyShown(track.property, group->path(elapsed));
            else
                track.view->applyShown(track.property, interpolate(track.from, track.to, eased));
        }
        if (finished)
            done.append(group);
    }
    // Finished groups leave the list and the next tick is scheduled before any completion runs, so
    // a completion that starts animations finds the state consistent.
    for (const auto &group : std::as_const(done))
        s.running.removeAll(group);
    if (!s.running.isEmpty())
        scheduleTick();
    for (const auto &group : std::as_const(done)) {
        if (group->completion)
            group->completion(!group->takenOver);
    }
}

void scheduleTick()
{
    State &s = state();
    if (s.tickScheduled || s.running.isEmpty())
        return;
    double next = kFrameInterval;
    const double now = Clock::now();
    for (const auto &group : std::as_const(s.running))
        next = qMin(next, qMax(0.0, group->end() - now));
    s.tickScheduled = true;
    MainQueue::after(next, [] { tick(); });
}

// Removes the running track of (view, property) from every group; a group left with no track
// ends at once as not finished.
void takeOver(View *view, View::Property property, bool shownAlreadyFinal)
{
    Q_UNUSED(shownAlreadyFinal);
    State &s = state();
    QList<std::shared_ptr<Group>> emptied;
    for (const auto &group : std::as_const(s.running)) {
        const auto before = group->tracks.size();
        group->tracks.removeIf([&](const Track &t) {
            return t.view == view && t.property == property;
        });
        if (group->tracks.size() != before) {
            group->takenOver = true;
            if (group->tracks.isEmpty())
                emptied.append(group);
        }
    }
    for (const auto &group : std::as_const(emptied)) {
        s.running.removeAll(group);
        if (group->completion) {
            auto completion = group->completion;
            // The completion runs on a later turn, not inside the setter that caused the takeover.
            MainQueue::async([completion] { completion(false); });
        }
    }
}

} // namespace

void Animation::animate(double duration, const std::function<void()> &changes,
                        Completion completion)
{
    run(duration, 0, Curve::EaseInOut, -1, changes, std::move(completion));
}

void Animation::animate(double duration, double delay, Curve curve,
                        const std::function<void()> &changes, Completion completion)
{
    run(duration, delay, curve, -1, changes, std::move(completion));
}

void Animation::animateSpring(double duration, double delay, double damping, double velocity,
                              const std::function<void()> &changes, Completion completion)
{
    Q_UNUSED(velocity);
    // A negative damping becomes 0 here, so this call always makes a spring.
    run(duration, delay, Curve::EaseOut, qMax(0.0, damping), changes, std::move(completion));
}

void Animation::animateTransform(View *view, const QTransform &to, double duration,
                                 std::function<QTransform(double seconds)> path,
                                 Completion completion)
{
    if (!view)
        return;
    QPointer<View> target(view);
    auto shownAt = [path = std::move(path)](double seconds) { return QVariant::fromValue(path(seconds)); };
    // The changes block sets the model transform to `to`, so recordChange files a track, and tick
    // then shows the path in its place until the end.
    run(duration, 0, Curve::Linear, -1, [target, to] {
        if (target)
            target->setTransform(to);
    }, std::move(completion), shownAt);
    // The path's start shows at once, not only at the next frame.
    if (target && duration > 0)
        target->applyShown(View::Property::Transform, shownAt(0));
}

void Animation::run(double duration, double delay, Curve curve, double damping,
                    const std::function<void()> &changes, Completion completion,
                    std::function<QVariant(double seconds)> path)
{
    // The static initialiser registers the test reset only once, on the first run.
    static const bool resetsWithEachTest = [] {
        TestHooks::onReset([] { state() = State(); });
        return true;
    }();
    Q_UNUSED(resetsWithEachTest);
    State &s = state();
    auto group = std::make_shared<Group>();
    group->start = Clock::now();
    group->delay = qMax(0.0, delay);
    group->duration = qMax(0.0, duration);
    group->curve = curve;
    group->damping = damping;
    group->completion = std::move(completion);
    group->path = std::move(path);
    // Blocks nested in this one push their own groups, and each change goes to the innermost
    // group.
    s.recording.append(group);
    if (changes)
        changes();
    s.recording.removeAll(group);
    if (group->tracks.isEmpty()) {
        // Nothing to animate: the completion still runs, on the next turn, as finished.
        if (group->completion) {
            auto done = group->completion;
            MainQueue::async([done] { done(true); });
        }
        return;
    }
    s.running.append(group);
    scheduleTick();
}

int Animation::runningCount() { return state().running.size(); }

bool Animation::recordChange(View *view, View::Property property, const QVariant &from,
                             const QVariant &to)
{
    State &s = state();
    // The takeover also happens inside a block, so a new animation of a property drops the old
    // track before adding its own.
    takeOver(view, property, false);
    if (s.recording.isEmpty())
        return false;
    s.recording.last()->tracks.append({view, property, from, to});
    return true;
}

void Animation::forget(View *view)
{
    for (const auto &group : std::as_const(state().running))
        group->tracks.removeIf([view](const Track &t) { return t.view == view || !t.view; });
}

} // namespace platform
