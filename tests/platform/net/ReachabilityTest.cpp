/*
 * Checks the shared reachability monitor. An Unknown status counts as reachable. setStatusOverride
 * pins the reported status and emits statusChanged only when the value actually changes. The pin
 * still wins after start() begins monitoring.
 */
#include "platform/net/Reachability.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using platform::Reachability;

TEST(ReachabilityTest, UndeterminedCountsAsReachableAndTestsCanPinTheStatus)
{
    Reachability *monitor = Reachability::shared();
    EXPECT_EQ(monitor->status(), Reachability::Unknown);
    EXPECT_TRUE(monitor->isReachable());

    QSignalSpy changes(monitor, &Reachability::statusChanged);
    monitor->setStatusOverride(Reachability::NotReachable);
    EXPECT_FALSE(monitor->isReachable());
    monitor->setStatusOverride(Reachability::ReachableViaWWAN);
    EXPECT_TRUE(monitor->isReachable());
    monitor->setStatusOverride(Reachability::ReachableViaWWAN);
    // Three override calls give two signals, because the repeated ReachableViaWWAN leaves the
    // status unchanged.
    EXPECT_EQ(changes.count(), 2);

    monitor->start();
    EXPECT_TRUE(monitor->isMonitoring());
    EXPECT_EQ(monitor->status(), Reachability::ReachableViaWWAN);   // the pin wins over the system
}
