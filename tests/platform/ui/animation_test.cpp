// Block animations on the platform clock.
#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

// Inside the block, the model values take their end values at once, while shownValue starts from
// the old ones and follows the clock.
TEST(Animation, ModelValuesChangeAtOnceAndTheShownOnesFollowTheClock)
{
    View view(QRectF(0, 0, 100, 100));
    std::optional<bool> finished;
    Animation::animate(0.3, [&] {
        view.setAlpha(0);
        view.setFrame(QRectF(100, 0, 100, 100));
        view.setTransform(QTransform::fromScale(0.1, 0.1));
    }, [&](bool f) { finished = f; });
    EXPECT_EQ(view.alpha(), 0);
    EXPECT_EQ(view.frame().x(), 100);
    // The shown alpha is still the start value 1 until the clock moves.
    EXPECT_EQ(view.shownValue(View::Property::Alpha).toDouble(), 1.0);
    // At half of the 0.3 s duration, the shown alpha lies strictly between 1 and 0.
    Clock::advance(0.15);
    const double midway = view.shownValue(View::Property::Alpha).toDouble();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    EXPECT_FALSE(finished.has_value());
    // 0.15 + 0.15 reaches the duration, so the completion runs with true, and the widget geometry
    // ends at the final frame.
    Clock::advance(0.15);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
    EXPECT_EQ(view.shownValue(View::Property::Frame).toRectF(), QRectF(100, 0, 100, 100));
    EXPECT_EQ(view.geometry(), QRect(100, 0, 100, 100));
    EXPECT_EQ(Animation::runningCount(), 0);
}

TEST(Animation, ALaterChangeTakesOverAndTheFirstEndsUnfinished)
{
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> first, second;
    Animation::animate(1.0, [&] { view.setAlpha(0); }, [&](bool f) { first = f; });
    Clock::advance(0.2);
    // A new alpha animation at 0.2 s takes over, so the first completion gets false. The 0.5 s
    // spring ends within the 0.6 s advance.
    Animation::animateSpring(0.5, 0, 0.7, 0, [&] { view.setAlpha(1); }, [&](bool f) { second = f; });
    Clock::advance(0.6);
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, true);
    EXPECT_EQ(view.shownValue(View::Property::Alpha).toDouble(), 1.0);

    // A change outside any block stops a running animation of that property.
    std::optional<bool> third;
    Animation::animate(1.0, [&] { view.setAlpha(0.5); }, [&](bool f) { third = f; });
    // Setting alpha outside a block ends the running animation with false, and the shown value
    // becomes 0.2 at once.
    view.setAlpha(0.2);
    Clock::advance(0.01);
    EXPECT_EQ(third, false);
    EXPECT_DOUBLE_EQ(view.shownValue(View::Property::Alpha).toDouble(), 0.2);
}

TEST(Animation, ABlockWithoutChangesCompletesOnTheNextTurn)
{
    std::optional<bool> finished;
    Animation::animate(0.5, [] {}, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished.has_value());
    // A zero advance is enough to run, with true, the completion of a block that changed nothing.
    Clock::advance(0);
    EXPECT_EQ(finished, true);
}

} // namespace
