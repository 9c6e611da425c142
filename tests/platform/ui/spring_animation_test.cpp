// Springs on the platform clock: the motion solves the spring's equation, bounciness and speed
// shape it, a run ends exactly at its target, and a view holds one spring per key.
#include "platform/foundation/Clock.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace platform;

namespace {

SpringAnimation *spring(QPointF from, QPointF to, std::optional<bool> *told = nullptr)
{
    auto *animation = new SpringAnimation;
    animation->setFromValue(from);
    animation->setToValue(to);
    if (told)
        animation->setCompletion([told](bool finished) { *told = finished; });
    return animation;
}

// Swinging, critically damped and creeping springs start at their from value and velocity and
// obey mass x'' + damping x' + stiffness (x - to) = 0 all along (checked by finite differences).
TEST(SpringAnimation, TheMotionSolvesTheSpringsEquation)
{
    struct Case
    {
        double mass, stiffness, damping;
    };
    const Case cases[] = {{1, 400, 24}, {2, 200, 40}, {1, 100, 50}, {0.5, 300, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << " " << c.stiffness << " " << c.damping);
        SpringAnimation s;
        s.setFromValue({0.1, 2});
        s.setToValue({1, -1});
        s.setVelocity({3, -5});
        s.setMass(c.mass);
        s.setStiffness(c.stiffness);
        s.setDamping(c.damping);
        EXPECT_NEAR(s.valueAt(0).x(), 0.1, 1e-12);
        EXPECT_NEAR(s.valueAt(0).y(), 2, 1e-12);
        EXPECT_NEAR(s.velocityAt(0).x(), 3, 1e-12);
        EXPECT_NEAR(s.velocityAt(0).y(), -5, 1e-12);
        const double h = 1e-4;
        for (double t : {0.01, 0.05, 0.2, 0.7}) {
            for (auto axis : {&QPointF::x, &QPointF::y}) {
                auto at = [&](double time) { return (s.valueAt(time).*axis)(); };
                const double x = at(t) - (s.toValue().*axis)();
                const double v = (at(t + h / 10) - at(t - h / 10)) / (h / 5);
                const double a = (at(t + h) - 2 * at(t) + at(t - h)) / (h * h);
                const double scale = std::abs(c.mass * a) + std::abs(c.damping * v) + std::abs(c.stiffness * x);
                EXPECT_NEAR((s.velocityAt(t).*axis)(), v, 1e-5 * (std::abs(v) + 1)) << t;
                EXPECT_LE(std::abs(c.mass * a + c.damping * v + c.stiffness * x), 1e-4 * scale + 1e-9) << t;
            }
        }
    }
}

// From rest, a step from 0 to 1: how far the first swing passes the target, by bounciness;
// twice the speed runs the same path in half the time.
TEST(SpringAnimation, BouncinessSetsTheOvershootAndSpeedTheTime)
{
    auto overshoot = [](double bounciness) {
        SpringAnimation s;
        s.setToValue({1, 1});
        s.setBounciness(bounciness, 10);
        double highest = 0;
        for (double t = 0; t < 3; t += 0.0005)
            highest = std::max(highest, s.valueAt(t).x());
        return highest - 1;
    };
    EXPECT_LE(overshoot(0), 1e-9);
    EXPECT_LT(overshoot(1), 1e-4);
    EXPECT_NEAR(overshoot(10), 0.095, 0.005);
    EXPECT_GT(overshoot(20), overshoot(10));

    SpringAnimation slow, quick;
    for (auto [animation, speed] : {std::pair{&slow, 10.0}, std::pair{&quick, 20.0}}) {
        animation->setToValue({1, 1});
        animation->setBounciness(10, speed);
    }
    for (double t : {0.05, 0.1, 0.3})
        EXPECT_NEAR(quick.valueAt(t).x(), slow.valueAt(2 * t).x(), 1e-12) << t;
}

QTransform shown(const View &view)
{
    return view.shownValue(View::Property::Transform).value<QTransform>();
}

// The model value is the target at once; what is shown starts at the from value, follows the
// spring frame by frame and ends exactly at the target.
TEST(SpringAnimation, ARunEndsExactlyAtItsTargetAndLeavesItsView)
{
    View view(QRectF(0, 0, 100, 100));
    std::optional<bool> told;
    SpringAnimation *grow = spring({0.5, 0.5}, {2, 1}, &told);
    grow->setBounciness(10, 10);
    SpringAnimation::add(&view, "grow", grow);
    EXPECT_EQ(SpringAnimation::forKey(&view, "grow"), grow);
    EXPECT_EQ(view.transform(), QTransform::fromScale(2, 1));
    EXPECT_EQ(shown(view), QTransform::fromScale(0.5, 0.5));
    Clock::advance(0.105); // the sixth frame, at 0.1 s
    EXPECT_NEAR(shown(view).m11(), grow->valueAt(0.1).x(), 1e-6);
    EXPECT_NEAR(shown(view).m22(), grow->valueAt(0.1).y(), 1e-6);
    EXPECT_FALSE(told.has_value());

    Clock::advance(2);
    EXPECT_EQ(told, true);
    EXPECT_EQ(shown(view), QTransform::fromScale(2, 1));
    EXPECT_EQ(SpringAnimation::forKey(&view, "grow"), nullptr);
}

TEST(SpringAnimation, AViewHoldsOneSpringPerKeyAndEndsItsSpringsUntold)
{
    View view(QRectF(0, 0, 100, 100));
    std::optional<bool> first, second;
    SpringAnimation::add(&view, "scale", spring({0, 0}, {1, 1}, &first));
    Clock::advance(0.05);
    SpringAnimation *replacing = spring({1, 1}, {3, 3}, &second);
    SpringAnimation::add(&view, "scale", replacing);
    EXPECT_EQ(SpringAnimation::forKey(&view, "scale"), replacing);
    EXPECT_EQ(shown(view), QTransform::fromScale(1, 1)) << "the new spring starts from its own value";
    EXPECT_FALSE(first.has_value()) << "told on the next turn";
    Clock::advance(0.05);
    EXPECT_EQ(first, false);

    // Removed, it stops where it is.
    const QTransform stoppedAt = shown(view);
    SpringAnimation::remove(&view, "scale");
    EXPECT_EQ(SpringAnimation::forKey(&view, "scale"), nullptr);
    Clock::advance(1);
    EXPECT_EQ(second, false);
    EXPECT_EQ(view.transform(), stoppedAt);
    EXPECT_EQ(shown(view), stoppedAt);

    std::optional<bool> third;
    auto going = std::make_unique<View>(QRectF(0, 0, 10, 10));
    SpringAnimation::add(going.get(), "scale", spring({0, 0}, {1, 1}, &third));
    Clock::advance(0.05);
    going.reset();
    Clock::advance(1);
    EXPECT_FALSE(third.has_value());
}

} // namespace
