#include "platform/ui/SpringAnimation.h"

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QTransform>
#include <QtMath>
#include <cmath>

namespace platform {

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;
// Settled: within a thousandth of the target and moving slower than a hundredth a second.
constexpr double kValueTolerance = 1e-3;
constexpr double kSpeedTolerance = 1e-2;
// A spring that would never settle (no damping, figures that are not numbers) ends here.
constexpr double kLongestRun = 30;

// One axis: the displacement x from the target, m x'' + c x' + k x = 0, x(0) = x0, x'(0) = v0.
struct Axis
{
    double x0;
    double v0;
    double mass;
    double stiffness;
    double damping;

    // {x(t), x'(t)}
    std::pair<double, double> at(double t) const
    {
        if (!(mass > 0) || !(stiffness > 0))
            return {0, 0}; // no spring to speak of: at the target at once
        const double a = qMax(0.0, damping) / (2 * mass); // decay rate
        const double omega2 = stiffness / mass;            // natural frequency, squared
        const double discriminant = a * a - omega2;
        if (std::abs(discriminant) <= 1e-9 * omega2) { // critically damped
            const double b = v0 + a * x0;
            const double e = std::exp(-a * t);
            return {e * (x0 + b * t), e * (v0 - a * b * t)};
        }
        if (discriminant < 0) { // swings about the target
            const double wd = std::sqrt(-discriminant);
            const double b = (v0 + a * x0) / wd;
            const double e = std::exp(-a * t);
            const double c = std::cos(wd * t), s = std::sin(wd * t);
            return {e * (x0 * c + b * s), e * (v0 * c - (a * b + wd * x0) * s)};
        }
        const double root = std::sqrt(discriminant); // creeps towards the target
        const double r1 = -a + root, r2 = -a - root;
        const double p = (v0 - r2 * x0) / (r1 - r2);
        const double q = x0 - p;
        const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        return {p * e1 + q * e2, p * r1 * e1 + q * r2 * e2};
    }
};

} // namespace

SpringAnimation::SpringAnimation() = default;
SpringAnimation::~SpringAnimation() = default;

// Bounciness sets the damping ratio zeta = damping / (2 sqrt(stiffness mass)), speed the natural
// frequency omega = sqrt(stiffness / mass); with mass 1:
//   zeta = 1 - clamp(bounciness, 0, 20) / 25   (0: critically damped; 20: 0.2, swinging well)
//   omega = 2 * max(speed, 0.1) per second      (speed 10: 20/s, settled in about 0.6 s)
//   stiffness = omega^2, damping = 2 zeta omega.
// From rest the first swing passes the target by exp(-pi zeta / sqrt(1 - zeta^2)) of the
// distance: 9.5 % at bounciness 10, under 0.01 % at bounciness 1.
void SpringAnimation::setBounciness(double bounciness, double speed)
{
    const double zeta = 1.0 - qBound(0.0, bounciness, 20.0) / 25.0;
    const double omega = 2.0 * qMax(speed, 0.1);
    m_mass = 1;
    m_stiffness = omega * omega;
    m_damping = 2 * zeta * omega;
}

QPointF SpringAnimation::valueAt(double seconds) const
{
    const Axis x{m_from.x() - m_to.x(), m_velocity.x(), m_mass, m_stiffness, m_damping};
    const Axis y{m_from.y() - m_to.y(), m_velocity.y(), m_mass, m_stiffness, m_damping};
    return m_to + QPointF(x.at(seconds).first, y.at(seconds).first);
}

QPointF SpringAnimation::velocityAt(double seconds) const
{
    const Axis x{m_from.x() - m_to.x(), m_velocity.x(), m_mass, m_stiffness, m_damping};
    const Axis y{m_from.y() - m_to.y(), m_velocity.y(), m_mass, m_stiffness, m_damping};
    return QPointF(x.at(seconds).second, y.at(seconds).second);
}

void SpringAnimation::add(View *view, const QString &key, SpringAnimation *animation)
{
    if (!animation)
        return;
    if (!view) {
        delete animation;
        return;
    }
    remove(view, key);
    animation->setObjectName(key);
    animation->setParent(view);
    animation->start(view);
}

SpringAnimation *SpringAnimation::forKey(const View *view, const QString &key)
{
    return view ? view->findChild<SpringAnimation *>(key, Qt::FindDirectChildrenOnly) : nullptr;
}

void SpringAnimation::remove(View *view, const QString &key)
{
    SpringAnimation *running = forKey(view, key);
    if (!running)
        return;
    running->setParent(nullptr);
    // Stopped where it is; the engine tells its completion on the next turn.
    view->setTransform(view->shownValue(View::Property::Transform).value<QTransform>());
}

void SpringAnimation::start(View *view)
{
    const QPointF to = m_to;
    QPointer<SpringAnimation> self(this);
    Animation::animateTransform(
        view, QTransform::fromScale(to.x(), to.y()), settlingTime(),
        [self, to](double seconds) {
            const QPointF scale = self ? self->valueAt(seconds) : to;
            return QTransform::fromScale(scale.x(), scale.y());
        },
        [self](bool finished) {
            if (self)
                self->finish(finished);
        });
}

double SpringAnimation::settlingTime() const
{
    for (double t = kFrameInterval; t < kLongestRun; t += kFrameInterval) {
        const QPointF offset = valueAt(t) - m_to;
        const QPointF speed = velocityAt(t);
        if (std::abs(offset.x()) <= kValueTolerance && std::abs(offset.y()) <= kValueTolerance
            && std::abs(speed.x()) <= kSpeedTolerance && std::abs(speed.y()) <= kSpeedTolerance)
            return t;
    }
    return kLongestRun;
}

// Leaves the view, tells the completion and goes.
void SpringAnimation::finish(bool finished)
{
    setParent(nullptr);
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    if (completion)
        completion(finished);
}

} // namespace platform
