/*
 * Drives ExtensionHost against test plug-ins, the real notification service plug-in and a local
 * HTTP server, with Clock::advance standing in for waiting out deadlines and grace periods. The
 * fixture points Configuration at the built host program, collects every log line and funnels each
 * delivery into `delivered`, so each test starts a run, moves the clock and then checks what came
 * back. The checks cover edits kept, plug-in failures falling back to the unchanged content, media
 * lifetime, what the host process inherits, the cap on running hosts and the cleanup of folders.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/push/ExtensionHost.h"
#include "platform/kits/push/NotificationMediaStore.h"
#include "support/ChildProcess.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

namespace {

QString testPlugin(const QString &name)
{
    // For example, "Hangs" gives <test binary dir>/plugins/libtest_plugin_Hangs.so.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/libtest_plugin_") + name + QStringLiteral(".so");
}

QString besideProgram(const QString &name)
{
    // The host program and libZanq_p_ns.so are built into the app folder beside the tests' own
    // folder.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/") + name;
}

class ExtensionHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before each test, so every host that a test starts is the built program.
        Configuration::instance().setValue("notificationExtensionHost", besideProgram("Zanq_p_exthost"));
        // The sink captures `this`, so TearDown must remove it before the fixture goes; tests read
        // the lines through logText().
        sink = Log::addSink([this](const QString &line) { logged << line; });
    }
    void TearDown() override { Log::removeSink(sink); }

    void run(const QString &plugin, const QVariantMap &userInfo = {{"payload", "https://school.example/n"}})
    {
        Configuration::instance().setValue("notificationExtension", plugin);
        // Every run uses the identifier "n-1". The request is kept so that tests can compare a
        // fallback delivery with request.content.
        request = {QStringLiteral("n-1"), NotificationContent::fromUserInfo(userInfo), NotificationRequest::Trigger::Push};
        // The title is set apart from userInfo, so the "Completes" plug-in's "changed: 通知" shows
        // that the plug-in's edit came back.
        request.content.title = QStringLiteral("通知");
        host.run(request, [this](const NotificationContent &content) { delivered << content; });
    }
    // Tests use takeFirst() or clear() between runs, so that the next wait sees only the next
    // delivery.
    bool waitForDelivery() { return kitstest::waitUntil([this] { return !delivered.isEmpty(); }); }
    QString logText() const { return logged.join('\n'); }

    ExtensionHost host;
    NotificationRequest request;
    QList<NotificationContent> delivered;
    QStringList logged;
    int sink = 0;
};

} // namespace

TEST_F(ExtensionHostTest, PluginThatCompletesDeliversItsContent)
{
    run(testPlugin("Completes"));
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.first().title, QStringLiteral("changed: 通知"));
    EXPECT_EQ(delivered.first().userInfo, request.content.userInfo);
    // Waiting for the host to end before counting shows that nothing else arrives after the first
    // delivery.
    EXPECT_TRUE(kitstest::waitUntil([this] { return host.runningCount() == 0; }));
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(ExtensionHostTest, CrashingOrHangingPluginsLeaveTheContentUnchanged)
{
    run(testPlugin("Crashes"));
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
    EXPECT_TRUE(logText().contains("crashed")) << logText().toStdString();

    // The plug-in stops answering when told that time is up: its host is ended after the grace.
    run(testPlugin("Hangs"));
    // At the deadline the host is only told that time is up, so nothing is delivered yet.
    Clock::advance(ExtensionHost::deadlineSeconds());
    EXPECT_TRUE(delivered.isEmpty());
    // Once the grace has run out too, the host is ended and the original content goes out.
    Clock::advance(ExtensionHost::GraceSeconds);
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
    EXPECT_EQ(host.runningCount(), 0);

    // A plug-in path that does not exist still ends in a delivery of the unchanged content.
    run("/nonexistent/libplugin.so");
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
}

TEST_F(ExtensionHostTest, OnlyTheFirstDeliveryAtTheConfiguredDeadlineCounts)
{
    // A deadline of 10 s replaces ExtensionHost::deadlineSeconds(), and the clock below advances
    // by the same 10.
    Configuration::instance().setValue("notificationExtensionDeadline", 10);
    run(testPlugin("DeliversTwice"));
    Clock::advance(10);
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.first().title, QStringLiteral("first"));
    // After the grace the host is gone, and the plug-in's second delivery never reached the
    // callback.
    Clock::advance(ExtensionHost::GraceSeconds);
    EXPECT_TRUE(kitstest::waitUntil([this] { return host.runningCount() == 0; }));
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(ExtensionHostTest, NotificationServiceAttachesDownloadedMediaOrTimesOutUnchanged)
{
    const QByteArray png = kitstest::pngBytes();
    testsupport::TestHttpServer media;
    media.setHandler([&](const testsupport::ReceivedRequest &received) {
        if (received.path() == "/slow.png")
            return testsupport::CannedReply::held();
        return testsupport::CannedReply{200, "image/png", png, {}, false};
    });

    run(besideProgram("libZanq_p_ns.so"), {{"payload", "p"}, {"media", media.baseUrl() + "photo.png?token=SECRET"}});
    ASSERT_TRUE(waitForDelivery());
    ASSERT_EQ(delivered.first().attachments.size(), 1);
    const NotificationAttachment attachment = delivered.first().attachments.first();
    EXPECT_EQ(attachment.type, "image/png");
    const QFileInfo file(attachment.url.toLocalFile());
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.fileName().contains("photo")) << "the name is generated";
    // The mask asks that the owner may not execute the file and that group and others may not read
    // it.
    EXPECT_EQ(file.permissions() & (QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(logText().contains("handed to the push service's kit")) << "the plug-in's log reaches the program's";

    // The kit never hears back: at the deadline the content goes out unchanged.
    delivered.clear();
    run(besideProgram("libZanq_p_ns.so"), {{"payload", "p"}, {"media", media.baseUrl() + "slow.png"}});
    // The first run's request plus this one: the held download is under way before the deadline
    // passes.
    ASSERT_TRUE(media.waitForRequests(2));
    Clock::advance(ExtensionHost::deadlineSeconds());
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.first(), request.content);
    EXPECT_FALSE(logText().contains("SECRET"));
}

// Media stay while their notification may be shown, within the store's bound, and go once it is
// done with them; a run that delivers no media leaves nothing behind.
TEST_F(ExtensionHostTest, DeliveredMediaStayUntilReleasedAndWithinTheBound)
{
    const QByteArray png = kitstest::pngBytes();
    testsupport::TestHttpServer media;
    media.setHandler([&](const testsupport::ReceivedRequest &received) {
        if (received.path() == "/missing.png")
            return testsupport::CannedReply{404, "text/plain", "gone", {}, false};
        return testsupport::CannedReply{200, "image/png", png, {}, false};
    });
    Configuration::instance().setValue("notificationExtension", besideProgram("libZanq_p_ns.so"));
    // Filled by the callbacks, so later checks can find each notification's media file by its
    // identifier.
    QMap<QString, QString> files; // notification -> its media file
    auto deliver = [&](const QString &identifier, const QString &path) {
        const NotificationRequest request{identifier,
                                          NotificationContent::fromUserInfo({{"payload", "p"}, {"media", media.baseUrl() + path}}),
                                          NotificationRequest::Trigger::Push};
        // The identifier is captured by value because the callback runs after `deliver` has
        // returned.
        host.run(request, [&, identifier](const NotificationContent &content) {
            delivered << content;
            if (!content.attachments.isEmpty())
                files.insert(identifier, content.attachments.first().url.toLocalFile());
        });
    };

    deliver("first", "photo.png");
    ASSERT_TRUE(waitForDelivery());
    ASSERT_TRUE(QFileInfo::exists(files.value("first")));
    EXPECT_EQ(kitstest::extensionRunFolders().size(), 1);
    host.releaseMedia("first");
    EXPECT_FALSE(QFileInfo::exists(files.value("first")));
    EXPECT_TRUE(kitstest::extensionRunFolders().isEmpty());

    const int count = NotificationMediaStore::MaximumKeptNotifications + 2;
    for (int i = 0; i < count; ++i) {
        deliver(QStringLiteral("n%1").arg(i), "photo.png");
        // delivered already holds "first", so the i-th run is done when it holds i + 2 entries.
        ASSERT_TRUE(kitstest::waitUntil([&] { return delivered.size() == i + 2; }));
    }
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(QFileInfo::exists(files.value(QStringLiteral("n%1").arg(i))), i >= 2) << i;
    EXPECT_EQ(kitstest::extensionRunFolders().size(), NotificationMediaStore::MaximumKeptNotifications);

    deliver("no media", "missing.png");
    ASSERT_TRUE(kitstest::waitUntil([&] { return delivered.size() == count + 2; }));
    EXPECT_TRUE(delivered.last().attachments.isEmpty());
    EXPECT_TRUE(kitstest::waitUntil([&] { return host.runningCount() == 0; }));
    EXPECT_EQ(kitstest::extensionRunFolders().size(), NotificationMediaStore::MaximumKeptNotifications);
}

TEST_F(ExtensionHostTest, HostHasOnlyItsOwnDescriptorsAndNoneOfTheProgramsSecrets)
{
    // What the program holds open without close-on-exec, as the web engine and the keychain do,
    // and a sign-in seed in its environment.
    QTemporaryFile profileFile;
    ASSERT_TRUE(profileFile.open());
    // No O_CLOEXEC here, so this descriptor and the socket pair below would pass into a child that
    // inherits descriptors.
    const int file = ::open(QFile::encodeName(profileFile.fileName()).constData(), O_RDONLY);
    int sockets[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    qputenv("ZANQ_DEMO_LOGIN", "s1 SECRET-TOKEN");
    run(testPlugin("ReportsProcess"));
    // The variable is in the environment only while the host is started, which is the moment that
    // counts.
    qunsetenv("ZANQ_DEMO_LOGIN");
    const bool reported = waitForDelivery();
    ::close(file);
    ::close(sockets[0]);
    ::close(sockets[1]);
    // The result is kept and the descriptors are closed before this assertion, because a failing
    // ASSERT returns from the test at once.
    ASSERT_TRUE(reported);

    const QString folder = ExtensionHost::foldersRoot() + QLatin1Char('/');
    // The ReportsProcess plug-in sends back its open descriptors, keyed by number, with the target
    // each one points to.
    const QVariantMap descriptors = delivered.first().userInfo.value("descriptors").toMap();
    ASSERT_FALSE(descriptors.isEmpty()) << logText().toStdString();
    for (const char *standard : {"0", "1", "2"})
        EXPECT_TRUE(descriptors.value(standard).toString().startsWith("pipe:")) << standard;
    for (auto it = descriptors.cbegin(); it != descriptors.cend(); ++it) {
        const QString target = it.value().toString();
        // Past the standard three only the host's own: its event loop's and its log in its folder.
        if (it.key().toInt() > 2) {
            EXPECT_TRUE(target.startsWith("anon_inode:") || target.startsWith(folder))
                << it.key().toStdString() << " -> " << target.toStdString();
        }
    }

    const QVariantMap environment = delivered.first().userInfo.value("environment").toMap();
    EXPECT_FALSE(environment.contains("ZANQ_DEMO_LOGIN"));
    EXPECT_FALSE(environment.contains("DBUS_SESSION_BUS_ADDRESS")) << "no way to the program's session bus";
    // PATH is passed through unchanged, while HOME, TMPDIR and ZANQ_HOME point into the host's
    // folder.
    EXPECT_EQ(environment.value("PATH").toString(), qEnvironmentVariable("PATH"));
    for (const char *name : {"HOME", "TMPDIR", "ZANQ_HOME"})
        EXPECT_TRUE(environment.value(name).toString().startsWith(folder)) << name;
}

TEST_F(ExtensionHostTest, AFewHostsRunAtOnceAndTheRestWaitWithinTheirDeadline)
{
    Configuration::instance().setValue("notificationExtensionDeadline", 10);
    for (int i = 0; i < ExtensionHost::MaximumRunningHosts; ++i)
        run(testPlugin("Hangs"));
    run(testPlugin("Completes"));
    EXPECT_EQ(host.runningCount(), ExtensionHost::MaximumRunningHosts);
    // Every place is taken by a hanging plug-in, so the extra run waits in the queue.
    EXPECT_EQ(host.waitingCount(), 1);

    // No host frees its place in time: the waiting one is shown unchanged at its own deadline.
    Clock::advance(10);
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
    EXPECT_TRUE(logText().contains("no extension host was free before the deadline")) << logText().toStdString();
    Clock::advance(ExtensionHost::GraceSeconds);
    // The hanging hosts reach the same 10 s deadline; after the grace each is ended and delivers
    // unchanged content.
    ASSERT_TRUE(kitstest::waitUntil([this] { return delivered.size() == ExtensionHost::MaximumRunningHosts; }));
    EXPECT_EQ(host.runningCount(), 0);
    delivered.clear();

    // Hosts that end hand their places on to the waiting ones.
    for (int i = 0; i < 2 * ExtensionHost::MaximumRunningHosts; ++i)
        run(testPlugin("Completes"));
    // Right after queuing twice the maximum, only the maximum runs and the rest wait for places.
    EXPECT_EQ(host.runningCount(), ExtensionHost::MaximumRunningHosts);
    ASSERT_TRUE(kitstest::waitUntil([this] { return delivered.size() == 2 * ExtensionHost::MaximumRunningHosts; }));
    for (const NotificationContent &content : std::as_const(delivered))
        EXPECT_EQ(content.title, QStringLiteral("changed: 通知"));
    EXPECT_EQ(host.waitingCount(), 0);
}

TEST_F(ExtensionHostTest, FoldersLeftByAProgramThatEndedGoWhenTheNextMakesItsHost)
{
    const QDir root(ExtensionHost::foldersRoot());
    const struct
    {
        QString name;
        bool kept;
    } folders[] = {
        {QStringLiteral("host-999999999-a1b2c3"), false}, // no process has such an id
        {QStringLiteral("stray"), false},
        {QStringLiteral("host-%1-d4e5f6").arg(QCoreApplication::applicationPid()), true}, // another host of this process
    };
    for (const auto &folder : folders) {
        ASSERT_TRUE(root.mkpath(folder.name + "/zanq-media-x"));
        QFile media(root.filePath(folder.name + "/zanq-media-x/photo.png"));
        ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    }
    // Building a host is enough to sweep the root: the folders of a dead process id and the stray
    // one go, and this process's own folder stays.
    ExtensionHost next;
    for (const auto &folder : folders)
        EXPECT_EQ(root.exists(folder.name), folder.kept) << folder.name.toStdString();
}

TEST(ExtensionHostQuit, MediaGoWhenTheApplicationQuits)
{
    // The quit runs in a child process started in the "quit" role. This test passes only if that
    // run passes, and it shows the child's output otherwise.
    testsupport::ChildProcess child(QStringLiteral("ExtensionHostTest.QuitsWithMediaDelivered"), QStringLiteral("quit"));
    EXPECT_TRUE(child.waitForPass()) << child.output().toStdString();
}

// Runs in the child process: media arrive, then the application quits in order.
TEST_F(ExtensionHostTest, QuitsWithMediaDelivered)
{
    // Run directly, this test does nothing. Only the child started by ExtensionHostQuit runs it.
    if (testsupport::childRole() != QLatin1String("quit"))
        GTEST_SKIP() << "run by ExtensionHostQuit in a child process";
    const QByteArray png = kitstest::pngBytes();
    testsupport::TestHttpServer media;
    media.setReply(testsupport::CannedReply{200, "image/png", png, {}, false});
    run(besideProgram("libZanq_p_ns.so"), {{"payload", "p"}, {"media", media.baseUrl() + "photo.png"}});
    ASSERT_TRUE(waitForDelivery());
    ASSERT_EQ(delivered.first().attachments.size(), 1);
    const QString file = delivered.first().attachments.first().url.toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.startsWith(ExtensionHost::foldersRoot() + QLatin1Char('/'))) << file.toStdString();

    // The quit is queued so that it runs inside exec(). A quit() called before exec() starts would
    // have no effect.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    // Once exec() returns, the delivered media file and every folder under the root must be gone.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QDir(ExtensionHost::foldersRoot()).isEmpty());
}
