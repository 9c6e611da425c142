/*
 * Tests the preferences store through its shared instance: values of every type, including exact
 * 64-bit integers, millisecond dates and empty strings, survive a restart with their types kept.
 * Setting nil removes a key and every set call is signalled. Typed reads convert text and numbers,
 * and synchronize leaves one owner-only file. A file that cannot be read is kept aside while the
 * store starts empty and keeps working. testsupport::restart drops what is held in memory, so each
 * value checked after it must have come back from the file.
 */
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include "FileModes.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using platform::UserDefaults;

namespace {

QString preferencesPath()
{
    return platform::AppContainer::preferencesDirectory() + QStringLiteral("/Zanq_p.json");
}

// Each value probes one way a store can lose data: -9007199254740993 is -(2^53+1), which a double
// rounds to -(2^53), and the date carries 123 ms. The bytes hold a zero and 0xff, and the empty
// string must stay apart from a null one.
const QList<std::pair<QString, QVariant>> &typedValues()
{
    static const QList<std::pair<QString, QVariant>> values = {
        {"bool", QVariant(true)},
        {"int", QVariant(qint64(-9007199254740993LL))}, // not exact as a double
        {"real", QVariant(0.1)},
        {"date", QVariant(QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC))},
        {"data", QVariant(QByteArray("\x00\xff\x10zq", 5))},
        {"text", QVariant(QStringLiteral("中文 \"quoted\""))},
        {"empty", QVariant(QString(""))},
        {"array", QVariant(QVariantList{qint64(1), QStringLiteral("two"), false})},
        {"dict", QVariant(QVariantMap{{"n", 2.5}, {"inner", QVariantMap{{"x", QVariant::fromValue(nullptr)}}}})},
    };
    return values;
}

TEST(UserDefaults, KeepsEveryTypeAcrossARestart)
{
    auto *defaults = UserDefaults::standard();
    for (const auto &[key, value] : typedValues()) {
        // The value comes first and the key second, the reverse of objectForKey.
        defaults->setObject(value, key);
        EXPECT_EQ(defaults->objectForKey(key), value) << "immediate read-back of " << key.toStdString();
    }
    // No synchronize: the restart flushes like a normal exit does.
    testsupport::restart();
    defaults = UserDefaults::standard();
    for (const auto &[key, value] : typedValues()) {
        const QVariant read = defaults->objectForKey(key);
        // The type is compared on its own because a qint64 that came back as a double could still
        // compare equal as a QVariant.
        EXPECT_EQ(read.typeId(), value.typeId()) << key.toStdString();
        EXPECT_EQ(read, value) << key.toStdString();
    }
    // An empty string must come back empty but not null, so the file keeps the two apart.
    EXPECT_TRUE(defaults->objectForKey(QStringLiteral("empty")).toString().isEmpty());
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("empty")).toString().isNull());
}

TEST(UserDefaults, NilRemovesAndEverySetIsReported)
{
    auto *defaults = UserDefaults::standard();
    QSignalSpy changes(defaults, &UserDefaults::didChange);
    defaults->setBool(true, QStringLiteral("flag"));
    defaults->setBool(true, QStringLiteral("flag"));
    defaults->setObject(QStringLiteral("v"), QStringLiteral("text"));
    defaults->setObject(QVariant(), QStringLiteral("text"));
    // Four calls give four signals: the repeated setBool(true) is reported even though nothing
    // changed, and so is the nil that removes "text".
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(defaults->contains(QStringLiteral("text")));
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("text")).isValid());
    ASSERT_TRUE(defaults->synchronize());

    testsupport::restart();
    EXPECT_FALSE(UserDefaults::standard()->contains(QStringLiteral("text")));
    EXPECT_TRUE(UserDefaults::standard()->boolForKey(QStringLiteral("flag")));
}

TEST(UserDefaults, TypedReadsFollowTheTextAndNumberRules)
{
    auto *defaults = UserDefaults::standard();
    // " 42abc" reads as 42: the leading space is skipped and digits are taken up to the first
    // letter; an integer asked for as a string gives its decimal text.
    defaults->setObject(QStringLiteral(" 42abc"), QStringLiteral("text"));
    defaults->setObject(QStringLiteral("YES"), QStringLiteral("yes"));
    defaults->setInteger(7, QStringLiteral("seven"));
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("text")), 42);
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("yes")));
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("seven")), QStringLiteral("7"));
    EXPECT_FALSE(defaults->boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("missing")), 0);
    EXPECT_TRUE(defaults->stringForKey(QStringLiteral("missing")).isNull());

    LogCapture log;
    // A QVariant holding nullptr differs from the empty QVariant used at 361: it is not stored,
    // and it gives exactly one log line.
    defaults->setObject(QVariant::fromValue(nullptr), QStringLiteral("null"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("null"))) << "a bare null is refused";
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(UserDefaults, SynchronizeWritesAtomicallyWithOwnerOnlyModes)
{
    auto *defaults = UserDefaults::standard();
    defaults->setObject(QStringLiteral("v"), QStringLiteral("k"));
    ASSERT_TRUE(defaults->synchronize());
    const QDir folder(platform::AppContainer::preferencesDirectory());
    // Only the final file is listed, with hidden files included, so synchronize leaves no
    // temporary copy beside it.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Zanq_p.json")});
    EXPECT_EQ(fileMode(preferencesPath()), 0600);
    EXPECT_EQ(fileMode(folder.path()), 0700);
    EXPECT_EQ(fileMode(testsupport::currentHome() + "/Library"), 0700);
}

TEST(UserDefaults, AnUnreadableFileIsSetAsideAndReported)
{
    // Each file is refused as a whole: text that is not JSON, a top-level array, one good entry
    // beside a wrongly typed one, an unknown type tag, and 1e300 given as an int.
    const QList<QByteArray> contents = {
        "{ not json",
        "[1, 2]",
        R"({"ok": {"t": "text", "v": "kept"}, "bad": {"t": "int", "v": "x"}})",
        R"({"k": {"t": "mystery", "v": 1}})",
        R"({"k": {"t": "int", "v": 1e300}})",
    };
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        // The shared instance is dropped first, so the next standard() reads the file planted
        // below rather than the one held in memory.
        UserDefaults::resetStandard();
        QDir(platform::AppContainer::preferencesDirectory()).removeRecursively();
        ASSERT_TRUE(platform::AppContainer::writeFileAtomically(preferencesPath(), content));

        LogCapture log;
        auto *defaults = UserDefaults::standard();
        EXPECT_TRUE(defaults->dictionaryRepresentation().isEmpty());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().contains(QStringLiteral("set aside")));

        const QStringList aside = QDir(platform::AppContainer::preferencesDirectory())
                                      .entryList({QStringLiteral("Zanq_p.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(platform::AppContainer::preferencesDirectory() + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content) << "the old file is kept as it was";

        // After the old file is set aside, a new value must still be saved and read back after a
        // restart.
        defaults->setInteger(1, QStringLiteral("fresh"));
        EXPECT_TRUE(defaults->synchronize());
        testsupport::restart();
        EXPECT_EQ(UserDefaults::standard()->integerForKey(QStringLiteral("fresh")), 1);
    }
}

} // namespace
