/*
 * FirstFrame::whenPainted is expected to hold work until markPainted and then run it on a later
 * turn, here driven by Clock::advance(0). Work whose context object is destroyed first is dropped.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/FirstFrame.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

TEST(FirstFrameTest, WorkWaitsForTheFirstFrameUnlessItsContextIsGone)
{
    QObject kept;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    FirstFrame::whenPainted(&kept, [&] { ran << "kept"; });
    FirstFrame::whenPainted(gone.get(), [&] { ran << "gone"; });
    // Time passing alone releases nothing.
    Clock::advance(1);
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the frame";

    // The context dies before the paint, so only "kept" may run.
    gone.reset();
    FirstFrame::markPainted();
    EXPECT_TRUE(ran.isEmpty()) << "the work runs on a turn of its own, not inside the paint";
    Clock::advance(0);
    EXPECT_EQ(ran, QStringList{"kept"});

    // Once painted, later work only waits for the next turn.
    FirstFrame::whenPainted(&kept, [&] { ran << "later"; });
    FirstFrame::markPainted();
    Clock::advance(0);
    EXPECT_EQ(ran, (QStringList{"kept", "later"}));
}
