/*
 * Tests the default NotificationCenter: every observer of a name gets each post of that name,
 * whatever object is posted. An observer ends when its context object is destroyed, when its
 * context is passed to removeObservers, or when its token is passed to removeObserver. During a
 * delivery an observer may remove others or itself, and may add new ones.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using platform::Notification;
using platform::NotificationCenter;

namespace {

NotificationCenter *center()
{
    return NotificationCenter::defaultCenter();
}

TEST(NotificationCenter, DeliversEveryPostOfItsNameWhateverTheSender)
{
    QList<QVariant> first, second, other;
    QVariantMap info;
    // The first observer also keeps the last userInfo, so after the third post, which has none, it
    // must be empty.
    center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &n) { first << n.object; info = n.userInfo; });
    center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &n) { second << n.object; });
    center()->addObserver(QStringLiteral("B"), nullptr, [&](const Notification &n) { other << n.object; });

    center()->post(QStringLiteral("A"), 1);
    center()->post(QStringLiteral("A"), QStringLiteral("x"), {{"k", "v"}});
    center()->post(QStringLiteral("A"));

    // A post without an object delivers a null QVariant.
    EXPECT_EQ(first, (QList<QVariant>{1, QStringLiteral("x"), QVariant()}));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_TRUE(info.isEmpty()) << "userInfo belongs to its own post";
}

TEST(NotificationCenter, ObserversEndWithTheirContextOrTheirToken)
{
    int hits = 0;
    // A heap object, so deleting it shows that the destruction of a context ends its observer.
    auto *gone = new QObject;
    QObject removed, kept;
    center()->addObserver(QStringLiteral("A"), gone, [&](const Notification &) { hits += 1; });
    // Two observers share one context, and a single removeObservers call must end both.
    center()->addObserver(QStringLiteral("A"), &removed, [&](const Notification &) { hits += 10; });
    center()->addObserver(QStringLiteral("A"), &removed, [&](const Notification &) { hits += 100; });
    center()->addObserver(QStringLiteral("A"), &kept, [&](const Notification &) { hits += 1000; });
    // An observer with no context can only be ended through the token that addObserver returns.
    const auto token = center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &) { hits += 10000; });

    delete gone;
    center()->removeObservers(&removed);
    center()->removeObserver(token);
    EXPECT_EQ(center()->observerCount(QStringLiteral("A")), 1);
    center()->post(QStringLiteral("A"));
    // The added amounts are distinct powers of ten, so the total shows which observers ran: 1010
    // would mean the first removed observer still ran.
    EXPECT_EQ(hits, 1000);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringDelivery)
{
    QStringList calls;
    // The tokens start at 0 and are captured by reference, so the first observer sees later's real
    // token once both have been added.
    NotificationCenter::Token self = 0, later = 0;
    self = center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &) {
        calls << QStringLiteral("self");
        // Removing later before its turn keeps it from running in this post.
        center()->removeObserver(later);
        center()->removeObserver(self);
        center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &) { calls << QStringLiteral("added"); });
    });
    later = center()->addObserver(QStringLiteral("A"), nullptr, [&](const Notification &) { calls << QStringLiteral("later"); });

    center()->post(QStringLiteral("A"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("self")}) << "an observer added during delivery waits for the next post";
    center()->post(QStringLiteral("A"));
    // On the second post self and later are gone, so only the observer added during the first
    // delivery runs.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("self"), QStringLiteral("added")}));
}

} // namespace
