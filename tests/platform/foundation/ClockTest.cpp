/*
 * These cases expect the clock in manual mode: time moves only when Clock::advance is called. Each
 * advance runs the MainQueue work that falls due within the advanced interval, in order of due
 * time, with ties kept in scheduling order. Work scheduled by running work is timed from the clock
 * value at which it runs. Trace collects the names and offsets that the checks compare. The
 * real-clock case switches back to manual mode at its end, so later cases again see frozen time.
 */
#include "support/Wait.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

using platform::Clock;
using platform::MainQueue;

namespace {

// Records which work ran and at what clock time, relative to the start of the case.
struct Trace
{
    // Taken when the Trace is built, so every recorded time is an offset from that moment, in the
    // same units as MainQueue::after delays.
    double start = Clock::now();
    QStringList names;
    QList<double> times;

    // Returns a closure instead of recording now, so it can be handed to MainQueue as work. The
    // closure captures this, so the Trace must outlive every piece of work still pending.
    std::function<void()> mark(const QString &name)
    {
        return [this, name] {
            names << name;
            times << Clock::now() - start;
        };
    }
};

TEST(ManualClock, RunsDueWorkInTimeOrderIncludingWorkScheduledByWork)
{
    Trace trace;
    MainQueue::after(2, [&] {
        trace.mark(QStringLiteral("a@2"))();
        // Due at 2 + 0.5 = 2.5, which is inside the first advance of 3, so it runs in that same
        // call.
        MainQueue::after(0.5, trace.mark(QStringLiteral("e@2.5")));  // inside the interval
        MainQueue::after(10, trace.mark(QStringLiteral("f@12")));    // beyond it
        MainQueue::after(0, trace.mark(QStringLiteral("g@2")));
    });
    MainQueue::after(1, trace.mark(QStringLiteral("b@1")));
    MainQueue::after(1, trace.mark(QStringLiteral("c@1")));           // tie: scheduling order
    MainQueue::after(5, trace.mark(QStringLiteral("d@5")));

    // Runs b and c at 1, then a at 2, then g at 2, then e at 2.5. That leaves d at 5 and f at 2 +
    // 10 = 12 pending, hence the count of 2.
    Clock::advance(3);
    EXPECT_EQ(trace.names, (QStringList{"b@1", "c@1", "a@2", "g@2", "e@2.5"}));
    EXPECT_EQ(trace.times, (QList<double>{1, 1, 2, 2, 2.5}));
    EXPECT_DOUBLE_EQ(Clock::now() - trace.start, 3);
    EXPECT_EQ(MainQueue::pendingCount(), 2);

    // Brings the clock to 3 + 9 = 12, so f, due exactly at the end of the interval, still runs.
    Clock::advance(9);
    EXPECT_EQ(trace.names.mid(5), (QStringList{"d@5", "f@12"}));
    EXPECT_EQ(trace.times.mid(5), (QList<double>{5, 12}));
    EXPECT_EQ(MainQueue::pendingCount(), 0);
}

TEST(ManualClock, ZeroDelayWorkWaitsForTheEventLoopOrAdvanceZero)
{
    int runs = 0;
    MainQueue::async([&] { ++runs; });
    // async is zero-delay work, so it still waits for a turn.
    EXPECT_EQ(runs, 0) << "never synchronous";
    Clock::advance(0);
    EXPECT_EQ(runs, 1);

    MainQueue::async([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "due work also runs on a turn of the event loop";

    // Due only after the clock moves, and processEvents does not move manual time.
    MainQueue::after(0.001, [&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "manual time does not move by itself";
}

TEST(ManualClock, QueuedSignalsAndPostedWorkAreHandledBetweenSteps)
{
    QObject receiver;
    QStringList order;
    MainQueue::after(1, [&] {
        order << QStringLiteral("work");
        // This queued call goes through Qt's event loop. Its follow-up at 1 + 0.5 = 1.5 still runs
        // inside advance(2), so queued events are expected to be handled between steps.
        QMetaObject::invokeMethod(&receiver, [&] {
            order << QStringLiteral("queued");
            MainQueue::after(0.5, [&] { order << QStringLiteral("follow-up"); });
        }, Qt::QueuedConnection);
    });
    Clock::advance(2);
    EXPECT_EQ(order, (QStringList{"work", "queued", "follow-up"}));
}

TEST(ManualClock, CancelAndDestroyedContextDropWork)
{
    int runs = 0;
    // The returned handle is what cancel takes.
    const auto cancelled = MainQueue::after(1, [&] { ++runs; });
    auto *context = new QObject;
    MainQueue::after(1, context, [&] { ++runs; });
    QObject keeper;
    MainQueue::after(1, &keeper, [&] { runs += 10; });
    // At time 1 this cancels an entry that is already cancelled, which must have no effect.
    MainQueue::after(1, [&] { MainQueue::cancel(cancelled); }); // already gone: harmless

    MainQueue::cancel(cancelled);
    delete context;
    // Two remain: the keeper's work and the repeated cancel. The cancelled entry and the entry
    // whose context was deleted are already gone.
    EXPECT_EQ(MainQueue::pendingCount(), 2);
    Clock::advance(1);
    EXPECT_EQ(runs, 10);

    MainQueue::after(1, [&] { ++runs; });
    // clear drops every pending entry, so nothing runs later.
    MainQueue::clear();
    Clock::advance(5);
    EXPECT_EQ(runs, 10);
}

TEST(ManualClock, WorkFromAnotherThreadRunsOnTheMainThread)
{
    QThread *ranOn = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        MainQueue::after(0, [&] { ranOn = QThread::currentThread(); });
    }));
    worker->start();
    // Waiting for the worker ensures the work is queued before the advance.
    ASSERT_TRUE(worker->wait());
    Clock::advance(0);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(RealClock, LeavingManualModeNeverRunsBackwardsAndRunsZeroDelayWork)
{
    // Moves manual time far ahead, so a naive switch to real time could jump backwards.
    Clock::advance(1000);
    const double frozen = Clock::now();
    Clock::setManual(false);
    EXPECT_GE(Clock::now(), frozen);

    bool ran = false;
    MainQueue::async([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran; }, 10000));
    // Restores manual mode for the cases that follow.
    Clock::setManual(true);
}

} // namespace
