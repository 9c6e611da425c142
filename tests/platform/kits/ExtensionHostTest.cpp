/*
 * Checks that ExtensionHost delivers exactly one NotificationContent per request through the
 * callback given to run(). Content a plug-in changed is delivered as changed; when the plug-in
 * crashes, hangs, cannot be found or never finishes its work, the content goes out as it was sent.
 * The fixture points the configuration at the host program beside the test program and keeps every
 * log line through a sink. run() then names the plug-in and starts a request whose deliveries
 * collect in delivered. Deadlines and the grace period pass only when a test calls Clock::advance,
 * so each timeout is reached at a chosen moment.
 */
#include "KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/ExtensionHost.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

// Test plug-ins lie in a plugins folder beside the test program; "Completes" gives <program
// folder>/plugins/libtest_plugin_Completes.so.
QString testPlugin(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/libtest_plugin_") + name + QStringLiteral(".so");
}

QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/") + name;
}

class ExtensionHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test runs plug-ins inside the host program taken from the app folder next to the
        // test program's folder.
        Configuration::instance().setValue("notificationExtensionHost", besideProgram("Zanq_p_exthost"));
        // The sink also receives the plug-in's log lines; TearDown removes it, so the lambda does
        // not outlive the fixture it captures.
        sink = Log::addSink([this](const QString &line) { logged << line; });
    }
    void TearDown() override { Log::removeSink(sink); }

    void run(const QString &plugin, const QVariantMap &userInfo = {{"payload", "https://school.example/n"}})
    {
        Configuration::instance().setValue("notificationExtension", plugin);
        // The request is kept as a member: request.content stays as sent, so tests compare
        // deliveries against it to prove "unchanged".
        request = {QStringLiteral("n-1"), NotificationContent::fromUserInfo(userInfo), NotificationRequest::Trigger::Push};
        request.content.title = QStringLiteral("通知");
        host.run(request, [this](const NotificationContent &content) { delivered << content; });
    }
    // Returns false if kitstest::waitUntil's limit passes with nothing delivered.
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
    // A delivery does not mean the host has ended; waiting for no running host and then finding
    // one delivery shows that ending adds none.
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
    // At the deadline the plug-in is told that time is up, but "Hangs" does not answer, so nothing
    // is delivered until GraceSeconds more have passed.
    Clock::advance(ExtensionHost::deadlineSeconds());
    EXPECT_TRUE(delivered.isEmpty());
    Clock::advance(ExtensionHost::GraceSeconds);
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
    EXPECT_EQ(host.runningCount(), 0);

    run("/nonexistent/libplugin.so");
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.takeFirst(), request.content);
}

TEST_F(ExtensionHostTest, OnlyTheFirstDeliveryAtTheConfiguredDeadlineCounts)
{
    // The configured 10 seconds takes the place of deadlineSeconds() for this request.
    Configuration::instance().setValue("notificationExtensionDeadline", 10);
    run(testPlugin("DeliversTwice"));
    Clock::advance(10);
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.first().title, QStringLiteral("first"));
    Clock::advance(ExtensionHost::GraceSeconds);
    EXPECT_TRUE(kitstest::waitUntil([this] { return host.runningCount() == 0; }));
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(ExtensionHostTest, NotificationServiceAttachesDownloadedMediaOrTimesOutUnchanged)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    testsupport::TestHttpServer media;
    media.setHandler([&](const testsupport::ReceivedRequest &received) {
        // A held reply never answers, so the download of slow.png cannot finish before the
        // deadline.
        if (received.path() == "/slow.png")
            return testsupport::CannedReply::held();
        return testsupport::CannedReply{200, "image/png", png, {}, false};
    });

    // The media address carries a token in its query, which the last check looks for in the log.
    run(besideProgram("libZanq_p_ns.so"), {{"payload", "p"}, {"media", media.baseUrl() + "photo.png?token=SECRET"}});
    ASSERT_TRUE(waitForDelivery());
    ASSERT_EQ(delivered.first().attachments.size(), 1);
    const NotificationAttachment attachment = delivered.first().attachments.first();
    EXPECT_EQ(attachment.type, "image/png");
    const QFileInfo file(attachment.url.toLocalFile());
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.fileName().contains("photo")) << "the name is generated";
    // The saved file must give its owner no execute right and give group and others no read right.
    EXPECT_EQ(file.permissions() & (QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(logText().contains("handed to the push service's kit")) << "the plug-in's log reaches the program's";

    // The kit never hears back: at the deadline the content goes out unchanged.
    delivered.clear();
    run(besideProgram("libZanq_p_ns.so"), {{"payload", "p"}, {"media", media.baseUrl() + "slow.png"}});
    // Two requests: photo.png from the first run and slow.png from this one.
    ASSERT_TRUE(media.waitForRequests(2));
    Clock::advance(ExtensionHost::deadlineSeconds());
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(delivered.first(), request.content);
    EXPECT_FALSE(logText().contains("SECRET"));
}
