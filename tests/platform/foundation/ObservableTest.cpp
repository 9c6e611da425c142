/*
 * Tests platform::observe on an Observable: it delivers the current value of the key path at once,
 * read through valueForKey. After that it delivers every didSetValue for that key path, including
 * sets that keep the same value. Delivery ends when the context object is destroyed or when the
 * returned connection is disconnected, even during a delivery.
 */
#include "platform/foundation/Observable.h"

#include <gtest/gtest.h>

namespace {

class Flag : public platform::Observable
{
public:
    // observe reads the current value through this, which gives the first entry in seen.
    QVariant valueForKey(const QString &keyPath) const override
    {
        return keyPath == QLatin1String("isOn") ? QVariant(m_on) : QVariant();
    }
    void setIsOn(bool on)
    {
        m_on = on;
        // Announced on every set, whether or not the value changed.
        didSetValue(QStringLiteral("isOn"), on);
    }

private:
    bool m_on = false;
};

TEST(Observe, DeliversTheCurrentValueThenEverySetIncludingUnchangedOnes)
{
    Flag flag;
    flag.setIsOn(true);
    auto context = std::make_unique<QObject>();
    QList<QVariant> seen;
    platform::observe(&flag, QStringLiteral("isOn"), context.get(), [&](const QVariant &v) { seen << v; });
    EXPECT_EQ(seen, QList<QVariant>{true});

    flag.setIsOn(true);
    flag.setIsOn(false);
    // Emitting the signal directly shows that observers filter by key path.
    emit flag.valueDidSet(QStringLiteral("other"), 1); // another key path is not delivered
    EXPECT_EQ(seen, (QList<QVariant>{true, true, false}));

    context.reset();
    flag.setIsOn(true);
    EXPECT_EQ(seen.size(), 3) << "the observation ends with its context";
}

TEST(Observe, AnObserverMayEndItsOwnAndAnotherObservationDuringDelivery)
{
    Flag flag;
    QObject context;
    int first = 0, second = 0;
    QMetaObject::Connection own, other;
    // own is still empty while observe delivers the initial false, and the toBool guard keeps that
    // call from disconnecting anything.
    own = platform::observe(&flag, QStringLiteral("isOn"), &context, [&](const QVariant &v) {
        ++first;
        if (v.toBool()) {
            QObject::disconnect(own);
            QObject::disconnect(other);
        }
    });
    other = platform::observe(&flag, QStringLiteral("isOn"), &context, [&](const QVariant &) { ++second; });
    // own was connected first, so Qt calls it first; it disconnects both observers before other
    // gets this set, and the second set reaches neither.
    flag.setIsOn(true);
    flag.setIsOn(true);
    EXPECT_EQ(first, 2);  // the initial value, then the first set
    EXPECT_EQ(second, 1); // the initial value only
}

} // namespace
