#include "platform/kits/push/NotificationMediaStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::NotificationMediaStore;

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// A notification's media folder with one file of the size (sparse: the store counts a file's
// size, whatever the disk holds of it).
QString mediaFolder(const QString &name, qint64 bytes)
{
    const QString folder = QDir(testsupport::currentHome()).absoluteFilePath("media/" + name);
    EXPECT_TRUE(QDir().mkpath(folder + "/zanq-media-x"));
    QFile file(folder + "/zanq-media-x/picture.png");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(bytes));
    return folder;
}

QStringList existing(const QStringList &names)
{
    QStringList found;
    for (const QString &name : names)
        if (QDir(QDir(testsupport::currentHome()).absoluteFilePath("media/" + name)).exists())
            found << name;
    return found;
}

} // namespace

TEST(NotificationMediaStoreTest, KeepsTheNewestMediaWithinTheBoundAndRemovesReleasedOnes)
{
    NotificationMediaStore store;
    const struct
    {
        const char *name;
        qint64 bytes;  // kept; 0 releases the notification instead
        QStringList kept; // what stays afterwards, oldest first
    } steps[] = {
        {"a", 15 * kMegabyte, {"a"}},
        {"b", 15 * kMegabyte, {"a", "b"}},
        {"c", 15 * kMegabyte, {"b", "c"}}, // past the bytes: the oldest goes
        {"b", 0, {"c"}},                   // closed or opened: its media go at once
        {"big", 50 * kMegabyte, {"big"}},  // the newest stays even alone past the bytes
        {"s1", 1, {"s1"}},
        {"s1", 0, {}},
    };
    QStringList names;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        names << step.name;
        if (step.bytes)
            store.keep(step.name, mediaFolder(step.name, step.bytes));
        else
            store.release(step.name);
        names.removeDuplicates();
        EXPECT_EQ(existing(names), step.kept);
        EXPECT_EQ(store.keptCount(), step.kept.size());
    }

    // Small media: at most so many notifications keep theirs.
    QStringList small;
    for (int i = 0; i < NotificationMediaStore::MaximumKeptNotifications + 3; ++i) {
        small << QStringLiteral("n%1").arg(i);
        store.keep(small.last(), mediaFolder(small.last(), 1024));
    }
    EXPECT_EQ(existing(small), small.mid(3));
    EXPECT_EQ(store.keptBytes(), NotificationMediaStore::MaximumKeptNotifications * 1024);

    store.releaseAll();
    EXPECT_TRUE(existing(small + names).isEmpty());
}
