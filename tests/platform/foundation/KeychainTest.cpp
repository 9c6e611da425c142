/*
 * Tests the platform Keychain against its file backend and its Secret Service backend, and where
 * each keeps an item. A parameterized fixture selects the backend for each case and removes every
 * item it handed out, because the Secret Service keeps items between cases. Clearing the cache
 * between writing and reading makes a read go to the store rather than to memory. Cases that need
 * state bound once per process, such as an event loop that ends or a session bus address, run as
 * child tests. A parent test prepares the environment and starts the child by test name and role,
 * and the child skips itself unless its role matches.
 */
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/KeychainActivity.h"
#include "platform/foundation/KeychainFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "support/ChildProcess.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "FileModes.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Keychain;

namespace {

// Items under this service are looked up in the file under the key service + "/" + account, as the
// KeychainLater and child tests do with "/cookie", "/at-exit" and "/token".
const QString kService = QStringLiteral("zanq.test.service");

class KeychainBackends : public ::testing::TestWithParam<Keychain::Backend>
{
protected:
    // The backend is a process-wide setting, so each case sets it again before it touches any
    // item.
    void SetUp() override
    {
        if (GetParam() == Keychain::Backend::SecretService && !Keychain::isSecretServiceAvailable())
            GTEST_SKIP() << "no Secret Service on this session bus (scripts/test starts one)";
        Keychain::setBackend(GetParam());
    }
    // Google Test runs TearDown even after a failed ASSERT has left the test body early, so
    // recorded items are removed in that case too.
    void TearDown() override
    {
        for (const auto &[service, account] : m_used)
            Keychain::remove(service, account);
    }

    // Every item a case touches is removed afterwards: the Secret Service outlives the case.
    std::pair<QString, QString> item(const QString &service, const QString &account)
    {
        // Asking twice for the same pair records it twice; the second removal is harmless, since
        // removing a missing item still returns true.
        m_used.append({service, account});
        return {service, account};
    }

private:
    QList<std::pair<QString, QString>> m_used;
};

TEST_P(KeychainBackends, StoresReadsOverwritesAndRemovesItems)
{
    // The third secret is given an explicit length of 6 so its construction does not stop at the
    // zero byte it starts with. The empty secret must read back as a present empty value, not as
    // nullopt.
    const QList<QByteArray> secrets = {QByteArray("token-1"), QByteArray(""), QByteArray("\x00\xff\n中", 6)};
    const auto [service, account] = item(kService, QStringLiteral("account"));
    for (const QByteArray &secret : secrets) {
        // The secret is traced in hex so that binary bytes print readably in a failure.
        SCOPED_TRACE(secret.toHex().toStdString());
        ASSERT_TRUE(Keychain::setPassword(service, account, secret));
        // This first read may be answered from the cache; clearing the cache makes the next read
        // come from the store.
        EXPECT_EQ(Keychain::password(service, account), std::optional<QByteArray>(secret));
        Keychain::clearCache();
        EXPECT_EQ(Keychain::password(service, account), std::optional<QByteArray>(secret)) << "read from the store";
    }
    EXPECT_TRUE(Keychain::remove(service, account));
    EXPECT_EQ(Keychain::password(service, account), std::nullopt);
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(service, account), std::nullopt);
    // Removal is idempotent: a second remove of the same pair still reports success.
    EXPECT_TRUE(Keychain::remove(service, account)) << "removing a missing item leaves it missing";
}

// Joining service and account with "/" would give "zanq.test/a/b" for both pairs, so this checks
// that neither overwrites the other in the store.
TEST_P(KeychainBackends, ServiceAndAccountPairsAreDistinct)
{
    const auto a = item(QStringLiteral("zanq.test/a"), QStringLiteral("b"));
    const auto b = item(QStringLiteral("zanq.test"), QStringLiteral("a/b"));
    ASSERT_TRUE(Keychain::setPassword(a.first, a.second, "first"));
    ASSERT_TRUE(Keychain::setPassword(b.first, b.second, "second"));
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(a.first, a.second), std::optional<QByteArray>("first"));
    EXPECT_EQ(Keychain::password(b.first, b.second), std::optional<QByteArray>("second"));
    // An account that was never set reads as nullopt rather than as an empty value.
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("never-set")), std::nullopt);
}

// Keychain calls must not run work waiting on the main queue, even while they wait on the store;
// the queued closure runs only once the clock is advanced.
TEST_P(KeychainBackends, QueuedWorkDoesNotRunInsideACall)
{
    const auto [service, account] = item(kService, QStringLiteral("queued"));
    bool ran = false;
    platform::MainQueue::async([&] { ran = true; });
    Keychain::setPassword(service, account, "x");
    Keychain::clearCache();
    Keychain::password(service, account);
    EXPECT_FALSE(ran);
    platform::Clock::advance(0);
    EXPECT_TRUE(ran);
}

// An item set for later reads so at once; what is stored is the value it last stands at, whatever
// direct changes came in between, and nothing is lost on the way.
TEST_P(KeychainBackends, AnItemSetForLaterIsStoredAsItLastStands)
{
    const auto [service, account] = item(kService, QStringLiteral("later"));
    // Each helper returns a closure so that a case can list its steps and run them later, in
    // order, against the same item.
    const auto later = [service, account](const QByteArray &value) {
        return [=] { Keychain::setPasswordLater(service, account, value); };
    };
    const auto set = [service, account](const QByteArray &value) {
        return [=] { Keychain::setPassword(service, account, value); };
    };
    const auto removal = [service, account] { Keychain::remove(service, account); };
    struct Case
    {
        const char *name;
        QList<std::function<void()>> steps;
        // The value a read should give after the steps; nullopt means no item.
        std::optional<QByteArray> stands;
    };
    QList<Case> cases = {
        {"set for later twice", {later("1"), later("2")}, QByteArray("2")},
        {"set for later, then set", {later("1"), set("2")}, QByteArray("2")},
        {"set, then set for later", {set("1"), later("2")}, QByteArray("2")},
        {"set for later, then removed", {later("1"), removal}, std::nullopt},
        {"removed, then set for later", {removal, later("3")}, QByteArray("3")},
        {"set for later to the value it has", {set("4"), later("4")}, QByteArray("4")},
    };
    // 200 later sets of "0" through "199"; only "199" may be stored.
    QList<std::function<void()>> many;
    for (int n = 0; n < 200; ++n)
        many.append(later(QByteArray::number(n)));
    cases.append({"set for later again and again", many, QByteArray("199")});
    // The cases run one after another on the same item without cleanup, which works because each
    // case ends by setting or removing it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &step : c.steps)
            step();
        // The value must be visible before anything is flushed; flush then writes what is pending,
        // and clearing the cache proves that it reached the store.
        EXPECT_EQ(Keychain::password(service, account), c.stands) << "at once";
        Keychain::flush();
        Keychain::clearCache();
        EXPECT_EQ(Keychain::password(service, account), c.stands) << "stored";
    }
}

// The empty prefix and the name generator give test names such as
// KeychainBackends.StoresReadsOverwritesAndRemovesItems/File.
INSTANTIATE_TEST_SUITE_P(, KeychainBackends,
                         ::testing::Values(Keychain::Backend::File, Keychain::Backend::SecretService),
                         [](const auto &backend) {
                             return backend.param == Keychain::Backend::File ? "File" : "SecretService";
                         });

// Values set for later within a second are stored once, as the last of them, when the second
// has passed; until then nothing is written.
TEST(KeychainLater, ValuesSetWithinASecondAreStoredOnceAsTheLast)
{
    const QString key = kService + QStringLiteral("/cookie");
    // Fifty later sets at the same instant of the test clock.
    for (int n = 1; n <= 50; ++n)
        Keychain::setPasswordLater(kService, QStringLiteral("cookie"), QByteArray::number(n));
    // At 0.9 s after those sets nothing may be in the file yet.
    platform::Clock::advance(0.9);
    EXPECT_FALSE(platform::KeychainFile::find(key).has_value()) << "written before the second passed";
    Keychain::setPasswordLater(kService, QStringLiteral("cookie"), "last");
    // The clock now stands at 1.1 s after the first set, so "last" is what the file must hold
    // after the flush.
    platform::Clock::advance(0.2);
    Keychain::flush();
    const auto entry = platform::KeychainFile::find(key);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->secret, QByteArray("last"));
}

// A value set for later and not yet stored when the program ends normally (its event loop ends)
// is stored then, not lost. In a process of its own, whose event loop may end.
TEST(KeychainLater, AValueLeftAtTheEndOfTheEventLoopIsStored)
{
    // Runs the child test below in its own process with the role "keychain-exit"; its output is
    // shown only when it does not pass.
    testsupport::ChildProcess child(QStringLiteral("KeychainLaterChild.AValueLeftAtTheEndOfTheEventLoopIsStored"),
                                    QStringLiteral("keychain-exit"));
    EXPECT_TRUE(child.waitForPass()) << child.output().toStdString();
}

TEST(KeychainLaterChild, AValueLeftAtTheEndOfTheEventLoopIsStored)
{
    // The child test is also compiled into the normal run, where it must do nothing.
    if (testsupport::childRole() != QLatin1String("keychain-exit"))
        GTEST_SKIP() << "run by KeychainLater in a child process";
    Keychain::setPasswordLater(kService, QStringLiteral("at-exit"), "left");
    // The quit is queued so that exec starts and then returns at once; the pending value must be
    // written by then, although the test clock was never advanced.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    const auto entry = platform::KeychainFile::find(kService + QStringLiteral("/at-exit"));
    ASSERT_TRUE(entry.has_value()) << "not stored when the event loop ended (the clock never passed the second)";
    EXPECT_EQ(entry->secret, QByteArray("left"));
}

TEST(KeychainFile, ItemsFileIsOwnerOnly)
{
    ASSERT_TRUE(Keychain::setPassword(kService, QStringLiteral("a"), "s"));
    const QFileInfo file(platform::KeychainFile::path());
    ASSERT_TRUE(file.exists());
    // fileMode comes from FileModes.h; the file is readable and writable only by its owner, and
    // its folder is open only to its owner.
    EXPECT_EQ(fileMode(file.filePath()), 0600);
    EXPECT_EQ(fileMode(file.path()), 0700);
}

// --- The Secret Service on a private bus, one child process per bus (the bus is bound once per
// process). Whatever the bus offers, an item is stored and read back.

const QString kChildTest = QStringLiteral("KeychainOnBusChild.StoresReadsAndRemovesAnItem");

// One way the bus can be; the role names the child run, and the three flags are set together as in
// busCases.
struct BusCase
{
    QString role;
    bool bus;           // a bus runs at the address
    bool keyring;       // an unlocked keyring serves the Secret Service on it
    bool silent;        // a stand-in owns the Secret Service's name and never answers
};

// Parent and child both read this static list, so a child finds its flags from nothing but the
// role it was started with.
const QList<BusCase> &busCases()
{
    static const QList<BusCase> cases = {
        {QStringLiteral("keychain-no-bus"), false, false, false},
        {QStringLiteral("keychain-empty-bus"), true, false, false},
        {QStringLiteral("keychain-keyring"), true, true, false},
        {QStringLiteral("keychain-silent-service"), true, false, true},
    };
    return cases;
}

// Waits until no Secret Service call is pending. It returns true at once when none is pending, and
// false when 30 s pass without a call settling. Because the spy exists before the loop starts, a
// settling between the count check and the wait is still recorded.
bool waitForSettledCalls()
{
    QSignalSpy settled(Keychain::activity(), &platform::KeychainActivity::serviceCallSettled);
    while (Keychain::pendingServiceCalls() > 0) {
        if (!settled.wait(30000))
            return false;
    }
    return true;
}

std::optional<QByteArray> fileSecret(const QString &key)
{
    const auto entry = platform::KeychainFile::find(key);
    // An entry marked removed counts as absent, the same as no entry at all.
    return entry && !entry->removed ? std::optional(entry->secret) : std::nullopt;
}

// Answers nothing, ever: every call to the Secret Service stays pending.
class SilentSecretService : public QDBusVirtualObject
{
public:
    // An empty description, so no interface or method is described to callers.
    QString introspect(const QString &) const override { return {}; }
    // Returning true claims every message while sending no reply, so each call made to the Secret
    // Service stays pending.
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

// What the case runs at its bus address: nothing, a private session bus with no activatable
// services, and on that an unlocked keyring or a stand-in that never answers.
class TestBus
{
public:
    explicit TestBus(const BusCase &busCase)
    {
        if (!busCase.bus) {
            // A socket path inside a fresh temporary folder, where nothing listens.
            m_address = QStringLiteral("unix:path=") + m_nowhere.filePath(QStringLiteral("no-bus"));
            return;
        }
        using Keyring = testsupport::PrivateSessionBus::Keyring;
        // Starts a private session bus, with or without an unlocked keyring serving the Secret
        // Service.
        m_bus.emplace(busCase.keyring ? Keyring::With : Keyring::Without);
        m_address = m_bus->address();
        // Registration is done only when the bus came up; an empty address fails the test's check
        // anyway.
        if (busCase.silent && !m_address.isEmpty()) {
            QDBusConnection connection = m_bus->connection();
            // SubPath sends messages for every object path under "/" to the silent object.
            connection.registerVirtualObject(QStringLiteral("/"), &m_silent, QDBusConnection::SubPath);
            // Takes the Secret Service's name, so callers find an owner and send it their calls.
            connection.registerService(testsupport::PrivateSessionBus::kSecretServiceName);
        }
    }

    QString address() const { return m_address; }

    // Whether the Secret Service's name has an owner on the bus.
    bool waitForSecretService() { return m_bus && m_bus->waitForSecretService(); }

private:
    QTemporaryDir m_nowhere;
    SilentSecretService m_silent; // outlives the bus's connection, which may still point at it
    // Declared after m_silent, so it is destroyed first: members are destroyed in reverse order of
    // declaration.
    std::optional<testsupport::PrivateSessionBus> m_bus;
    QString m_address;
};

TEST(KeychainOnBus, AnItemIsStoredAndReadBackWhateverTheBusOffers)
{
    // The keyring cases need both programs, so the whole test is skipped if either is missing.
    for (const char *tool : {"dbus-daemon", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
    for (const BusCase &busCase : busCases()) {
        SCOPED_TRACE(busCase.role.toStdString());
        TestBus bus(busCase);
        ASSERT_FALSE(bus.address().isEmpty());
        if (busCase.keyring || busCase.silent) {
            // The child is started only once the name has an owner, so that the keyring or silent
            // case is not seen as an empty bus.
            ASSERT_TRUE(bus.waitForSecretService());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child reaches the prepared bus only through this variable in its environment.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        testsupport::ChildProcess child(kChildTest, busCase.role, environment);
        EXPECT_TRUE(child.waitForPass()) << child.output().toStdString();
    }
}

// Without a Secret Service (no bus, or a bus where nobody serves it) the first read finds out
// and later reads do not ask again: a read of the keychain costs one ask, not one each time.
TEST(KeychainOnBus, AServiceThatCannotBeUsedIsAskedOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    for (const BusCase &busCase : busCases()) {
        // Only the no-bus and empty-bus cases remain; the keyring answers, and the silent service
        // would keep its calls pending forever.
        if (busCase.keyring || busCase.silent)
            continue;
        SCOPED_TRACE(busCase.role.toStdString());
        TestBus bus(busCase);
        ASSERT_FALSE(bus.address().isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        testsupport::ChildProcess child(QStringLiteral("KeychainOnBusChild.AServiceThatCannotBeUsedIsAskedOnce"),
                                        busCase.role, environment);
        EXPECT_TRUE(child.waitForPass()) << child.output().toStdString();
    }
}

TEST(KeychainOnBusChild, AServiceThatCannotBeUsedIsAskedOnce)
{
    const auto busCase = std::find_if(busCases().begin(), busCases().end(),
                                      [](const BusCase &c) { return c.role == testsupport::childRole(); });
    if (busCase == busCases().end() || busCase->keyring || busCase->silent)
        GTEST_SKIP() << "run by KeychainOnBus in a child process";
    Keychain::setBackend(Keychain::Backend::SecretService);
    // The first read asks the service once and gets no item; the wait lets that ask settle.
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("missing-1")), std::nullopt);
    ASSERT_TRUE(waitForSettledCalls());
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("missing-2")), std::nullopt);
    // After the first ask has settled, a read of another account must leave no call pending.
    EXPECT_EQ(Keychain::pendingServiceCalls(), 0) << "the second read asked the service again";

    // With no usable service the write still succeeds, and after the cache is cleared it is read
    // back from the file.
    ASSERT_TRUE(Keychain::setPassword(kService, QStringLiteral("kept"), "in the file"));
    ASSERT_TRUE(waitForSettledCalls());
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("kept")), QByteArray("in the file"));
}

// Runs in the child process, on the bus its parent prepared.
TEST(KeychainOnBusChild, StoresReadsAndRemovesAnItem)
{
    const auto busCase = std::find_if(busCases().begin(), busCases().end(),
                                      [](const BusCase &c) { return c.role == testsupport::childRole(); });
    if (busCase == busCases().end())
        GTEST_SKIP() << "run by KeychainOnBus in a child process";
    // Only an unlocked keyring makes the service work; no bus, an empty bus and a silent owner all
    // leave the item in the file.
    const bool serviceWorks = busCase->keyring;
    Keychain::setBackend(Keychain::Backend::SecretService);
    LogCapture log;
    const QString key = kService + QStringLiteral("/token");

    // The queued closure records how many service calls are pending when it finally runs.
    bool delivered = false;
    int pendingWhenDelivered = -1;
    platform::MainQueue::async([&] {
        delivered = true;
        pendingWhenDelivered = Keychain::pendingServiceCalls();
    });
    ASSERT_TRUE(Keychain::setPassword(kService, QStringLiteral("token"), "secret-1"));
    // The file holds the secret right after setPassword, before any answer from the service.
    EXPECT_EQ(fileSecret(key), QByteArray("secret-1")) << "kept at once, whatever the service does";
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("token")), QByteArray("secret-1"));
    platform::Clock::advance(0);
    EXPECT_TRUE(delivered);
    // The silent owner never answers, so the write stays pending through 5 s of test clock, and a
    // read of an unknown account adds no second call.
    if (busCase->silent) {
        EXPECT_EQ(pendingWhenDelivered, 1) << "queued work runs while the service keeps the write";
        platform::Clock::advance(5);
        EXPECT_EQ(Keychain::pendingServiceCalls(), 1);
        EXPECT_EQ(Keychain::password(kService, QStringLiteral("unknown")), std::nullopt);
        EXPECT_EQ(Keychain::pendingServiceCalls(), 1) << "a hanging service is not asked again";
    } else {
        ASSERT_TRUE(waitForSettledCalls());
    }
    // Exactly one warning containing "owner-only file" is logged when the item stays in the file,
    // and none when the keyring takes it.
    EXPECT_EQ(log.count(QStringLiteral("owner-only file")), serviceWorks ? 0 : 1) << log.lines.join('\n').toStdString();
    EXPECT_EQ(fileSecret(key), serviceWorks ? std::nullopt : std::optional<QByteArray>("secret-1"))
        << "the service's answer decides where the item stays";

    Keychain::clearCache();
    // With the keyring the value comes from the service; otherwise it comes from the file.
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("token")), QByteArray("secret-1")) << "read back after a restart";

    EXPECT_TRUE(Keychain::remove(kService, QStringLiteral("token")));
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("token")), std::nullopt);
    // Calls to the silent owner never settle, so there is nothing to wait for.
    if (!busCase->silent) {
        ASSERT_TRUE(waitForSettledCalls());
    }
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("token")), std::nullopt) << "stays removed after a restart";
    // Unless the service works, the file keeps an entry marked removed, which fileSecret and
    // password both read as absent.
    EXPECT_EQ(platform::KeychainFile::find(key).has_value(), !serviceWorks)
        << "the removal is marked in the file until the service confirms it";
    // The count is the same as before the removal, so the removal logged no second warning.
    EXPECT_EQ(log.count(QStringLiteral("owner-only file")), serviceWorks ? 0 : 1) << "one warning per run";
}

} // namespace
