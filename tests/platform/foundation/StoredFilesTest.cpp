// What the three stores of the container do with what a crash, damage or an attacker left in
// their place: the user defaults, the keychain's owner-only file and the cookie file.
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/KeychainFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VendorIdentifier.h"
#include "platform/net/CookieStore.h"
#include "support/CraftedFiles.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include "LogCapture.h"

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

using platform::AppContainer;
using testsupport::CraftedFile;

namespace {

// One store as the program uses it: where its file is, a first use after a start that reads the
// file, a value written and flushed, and whether that value is there.
struct Store
{
    const char *name;
    qint64 bound; // the largest file it reads back
    std::function<QString()> path;
    std::function<void()> open;
    std::function<void()> write;
    std::function<bool()> holdsWrite;
};

QNetworkCookie laterCookie()
{
    QNetworkCookie cookie("fresh", "1");
    cookie.setDomain(QStringLiteral("school.test"));
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    return cookie;
}

const QList<Store> &stores()
{
    static const QList<Store> list = {
        {"user defaults",
         platform::UserDefaults::kMaximumFileBytes,
         [] { return AppContainer::preferencesDirectory() + QStringLiteral("/Zanq_p.json"); },
         [] {
             testsupport::restart();
             platform::UserDefaults::standard()->dictionaryRepresentation();
         },
         [] {
             platform::UserDefaults::standard()->setObject(QStringLiteral("v"), QStringLiteral("fresh"));
             platform::UserDefaults::standard()->synchronize();
         },
         [] { return platform::UserDefaults::standard()->stringForKey(QStringLiteral("fresh")) == QLatin1String("v"); }},
        {"keychain file",
         platform::KeychainFile::kMaximumFileBytes,
         [] { return platform::KeychainFile::path(); },
         [] {
             testsupport::restart();
             platform::Keychain::password(QStringLiteral("s"), QStringLiteral("a"));
         },
         [] { platform::Keychain::setPassword(QStringLiteral("s"), QStringLiteral("fresh"), "v"); },
         [] { return platform::Keychain::password(QStringLiteral("s"), QStringLiteral("fresh")) == QByteArray("v"); }},
        {"cookie file",
         platform::CookieStore::kMaximumFileBytes,
         [] { return platform::CookieStore::shared()->filePath(); },
         [] {
             platform::CookieStore::resetShared();
             platform::CookieStore::shared();
         },
         [] { platform::CookieStore::shared()->setCookie(laterCookie()); },
         [] {
             const auto cookies = platform::CookieStore::shared()->cookies();
             return cookies.size() == 1 && cookies.first().name() == "fresh";
         }},
    };
    return list;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesBeside(const QString &path, const QString &suffixPattern)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({info.fileName() + suffixPattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(StoredFiles, LeftoversOfCutWritesAreRemovedAtStartButNotAWriteInProgress)
{
    for (const Store &store : stores()) {
        SCOPED_TRACE(store.name);
        const QString path = store.path();
        const QString cut = path + QStringLiteral(".tmp-cut001");
        const QString busy = path + QStringLiteral(".tmp-busy01");
        writeFile(cut, "{\"s/a\": \"c2VjcmV0LXRva2Vu\"}"); // a killed write still holding a token
        writeFile(busy, "{}");
        // Another process still writing holds its temporary file locked.
        const int busyFd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
        ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);

        store.open();
        EXPECT_FALSE(QFileInfo::exists(cut));
        EXPECT_TRUE(QFileInfo::exists(busy));

        store.write();
        EXPECT_EQ(filesBeside(path, QStringLiteral(".tmp-*")), QStringList{QFileInfo(busy).fileName()})
            << "a write leaves no temporary file of its own";
        ::close(busyFd);
        QFile::remove(busy);
    }
}

// What stands under a temporary file's name and is no regular file is none of ours: it is
// removed without being opened, as a named pipe would hold the start until a writer came.
TEST(StoredFiles, ALeftoverThatIsNoRegularFileIsRemovedUnopened)
{
    for (const Store &store : stores()) {
        SCOPED_TRACE(store.name);
        const QString path = store.path();
        const QString pipe = path + QStringLiteral(".tmp-AAAAAA");
        const QString link = path + QStringLiteral(".tmp-BBBBBB");
        ASSERT_TRUE(testsupport::plantCrafted(CraftedFile::NamedPipe, pipe, 0));
        ASSERT_TRUE(testsupport::plantCrafted(CraftedFile::LinkToDevZero, link, 0));
        testsupport::PipeWatch watch(pipe);
        ASSERT_TRUE(watch.isWatching());

        store.open();
        EXPECT_FALSE(watch.wasOpened()) << "the pipe is not opened";
        EXPECT_EQ(filesBeside(path, QStringLiteral(".tmp-*")), QStringList()) << "both are removed";
        store.write();
        EXPECT_TRUE(store.holdsWrite());
    }
}

TEST(StoredFiles, ADamagedFileIsSetAsideLoggedAndTheStoreGoesOnEmpty)
{
    struct Damage
    {
        const char *store;
        QByteArray content; // empty = a folder stands where the file should be
    };
    const QList<Damage> damages = {
        {"user defaults", ""},
        {"keychain file", ""},
        {"keychain file", "\x00\xff garbage"},
        {"keychain file", R"({"s%2Fa/b": 5})"},
        {"keychain file", R"({"s/a": "not*base64"})"},
        {"cookie file", ""},
        {"cookie file", "{not json"},
        // One good entry among wrong-typed ones: the whole file is kept aside, not rewritten
        // without the entries that could not be read.
        {"cookie file", R"([{"Name": "za", "Value": "1", "Domain": "school.test", "Path": "/", "Expires": "2099-01-01T00:00:00.000Z"},
                            {"Name": 5, "Value": "1", "Domain": "school.test", "Path": "/", "Expires": "2099-01-01T00:00:00.000Z"},
                            {"Name": "tza", "Value": "1", "Domain": "school.test", "Path": "/", "Expires": 4102444800},
                            7])"},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(std::string(damage.store) + ": " + damage.content.toStdString());
        const Store &store = *std::find_if(stores().begin(), stores().end(),
                                           [&](const Store &s) { return damage.store == std::string(s.name); });
        const QString path = store.path();
        QDir(QFileInfo(path).path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        if (damage.content.isEmpty())
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        else
            writeFile(path, damage.content);

        LogCapture log;
        store.open();
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(log.lines.first().contains(QStringLiteral("set aside")));
        const QStringList aside = filesBeside(path, QStringLiteral(".corrupt-*"));
        ASSERT_EQ(aside.size(), 1);
        const QString asidePath = QFileInfo(path).path() + QLatin1Char('/') + aside.first();
        if (damage.content.isEmpty())
            EXPECT_TRUE(QFileInfo(asidePath + QStringLiteral("/inside")).isDir());
        else
            EXPECT_EQ(readFile(asidePath), damage.content) << "kept as it was";

        store.write();
        store.open();
        EXPECT_TRUE(store.holdsWrite()) << "the store works again after a restart";
    }
}

// Read as files, these would hold the start for good (a pipe waits for a writer, /dev/zero never
// ends) or take memory without limit. Each is refused at once with a log line and kept aside as
// it was, and the store goes on empty and works again.
TEST(StoredFiles, NoRegularFileOrOneTooLargeIsRefusedAndKeptAside)
{
    for (const Store &store : stores()) {
        for (const CraftedFile kind : testsupport::kCraftedFiles) {
            SCOPED_TRACE(std::string(store.name) + ": " + testsupport::describe(kind));
            const QString path = store.path();
            QDir(QFileInfo(path).path()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            ASSERT_TRUE(testsupport::plantCrafted(kind, path, store.bound));

            LogCapture log;
            store.open();
            ASSERT_EQ(log.lines.size(), 1) << log.text().toStdString();
            EXPECT_TRUE(log.lines.first().contains(QStringLiteral("set aside"))) << log.text().toStdString();
            EXPECT_TRUE(log.lines.first().contains(QStringLiteral("is not read ("))) << log.text().toStdString();
            const QStringList aside = filesBeside(path, QStringLiteral(".corrupt-*"));
            ASSERT_EQ(aside.size(), 1);
            const QString asidePath = QFileInfo(path).path() + QLatin1Char('/') + aside.first();
            EXPECT_TRUE(testsupport::holdsCrafted(kind, asidePath, store.bound)) << "kept as it was";
            if (kind == CraftedFile::NamedPipe) {
                EXPECT_TRUE(testsupport::pipeHasNoReader(asidePath)) << "no reader is left waiting";
            }

            store.write();
            store.open();
            EXPECT_TRUE(store.holdsWrite()) << "the store works again after a restart";
        }
    }
}

// A container so deep that a store's file and its temporary copy can be named but the longer
// name it would be set aside under cannot: the refused file stays, and no write replaces it.
TEST(StoredFiles, ARefusedFileThatCannotBeSetAsideIsNotWrittenOver)
{
    QTemporaryDir deep;
    for (const Store &store : stores()) {
        SCOPED_TRACE(store.name);
        const QString relative = store.path().mid(AppContainer::homePath().size());
        QString home = deep.path() + QStringLiteral("/") + QString::fromLatin1(store.name).replace(u' ', u'-');
        const qsizetype length = PATH_MAX - 16 - relative.size(); // the file's name fits; ".corrupt-..." does not
        while (home.size() < length)
            home += QLatin1Char('/') + QString(qMin<qsizetype>(200, length - home.size() - 1), u'd');
        AppContainer::setHome(home);
        const QString path = store.path();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(testsupport::plantCrafted(CraftedFile::TooLarge, path, store.bound, "{}"));

        LogCapture log;
        store.open();
        EXPECT_TRUE(log.contains(QStringLiteral("could not be set aside"))) << log.text().toStdString();
        store.write();
        EXPECT_TRUE(store.holdsWrite()) << "kept in memory";
        EXPECT_TRUE(testsupport::holdsCrafted(CraftedFile::TooLarge, path, store.bound, "{}")) << "not written over";
        platform::UserDefaults::resetStandard(); // its last flush goes to this container
        AppContainer::setHome(testsupport::currentHome());
    }
    platform::Log::flush(); // no line lands in the deep container while it is removed
}

// The identifier only names the device: what is refused is replaced by a new one, with a line.
TEST(StoredFiles, AVendorIdentifierFileThatIsNoRegularFileOrTooLargeIsReplaced)
{
    const QString path = AppContainer::filePath(QStringLiteral("Library/VendorIdentifier"));
    const QByteArray old = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    for (const CraftedFile kind : testsupport::kCraftedFiles) {
        SCOPED_TRACE(testsupport::describe(kind));
        QFile::remove(path);
        ASSERT_TRUE(testsupport::plantCrafted(kind, path, platform::VendorIdentifier::kMaximumFileBytes, old));

        LogCapture log;
        const QString identifier = platform::VendorIdentifier::identifierForVendor();
        EXPECT_TRUE(log.contains(QStringLiteral("is not read ("))) << log.text().toStdString();
        EXPECT_FALSE(QUuid::fromString(identifier).isNull());
        EXPECT_NE(identifier.toLatin1(), old);
        EXPECT_EQ(platform::VendorIdentifier::identifierForVendor(), identifier) << "kept from now on";
    }
}

} // namespace
