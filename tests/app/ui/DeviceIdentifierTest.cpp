/*
 * Checks the device identifiers from getUUIDkp and getUUIDst and the KeyChainStore they persist
 * through. An identifier is an uppercase UUID-form string that survives a restart, is stored under
 * its own key, and is regenerated when the stored item is empty or cannot be read back. A last
 * case round-trips a map through save, load and deleteKeyData, and checks that the query's svce
 * and acct both equal the key.
 */
#include "app/session/KeyChainStore.h"
#include "app/ui/NSStringUtility.h"
#include "platform/foundation/Keychain.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(DeviceIdentifierTest, StableAcrossRunsAndIndependentPerKey)
{
    const QString first = getUUIDkp();
    // The pattern accepts only uppercase hex in 8-4-4-4-12 groups, 36 characters in all.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(first).hasMatch())
        << first.toStdString();
    EXPECT_EQ(getUUIDkp(), first);
    // After the restart the value must come back from storage, not from memory.
    testsupport::restart();
    EXPECT_EQ(getUUIDkp(), first);
    EXPECT_EQ(KeyChainStore::load("com.kova.epzanqp").toString(), first);
    EXPECT_FALSE(KeyChainStore::load("com.kova.epzanqst").isValid());   // not made by the parent variant
    EXPECT_FALSE(getUUIDst().isEmpty());
}

TEST(DeviceIdentifierTest, EmptyOrUnreadableItemsAreReplaced)
{
    // An empty string stored under the key counts as no identifier: a new 36-character one
    // replaces it and is written back.
    KeyChainStore::save("com.kova.epzanqp", QString(""));
    const QString replaced = getUUIDkp();
    EXPECT_EQ(replaced.size(), 36);
    EXPECT_EQ(KeyChainStore::load("com.kova.epzanqp").toString(), replaced);

    // Raw text written around KeyChainStore leaves an item that load reports as invalid, yet
    // getUUIDst must still yield a full identifier.
    platform::Keychain::setPassword("com.kova.epzanqst", "com.kova.epzanqst", "not an archive");
    EXPECT_FALSE(KeyChainStore::load("com.kova.epzanqst").isValid());
    EXPECT_EQ(getUUIDst().size(), 36);
}

TEST(KeyChainStoreTest, RoundTripAndDelete)
{
    const QVariantMap value{{"a", 1}, {"b", QStringList{"x"}}};
    KeyChainStore::save("k", value);
    EXPECT_EQ(KeyChainStore::load("k"), QVariant(value));
    KeyChainStore::deleteKeyData("k");
    EXPECT_FALSE(KeyChainStore::load("k").isValid());
    EXPECT_EQ(KeyChainStore::getKeychainQuery("k").value("svce"), "k");
    EXPECT_EQ(KeyChainStore::getKeychainQuery("k").value("acct"), "k");
}
