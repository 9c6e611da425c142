// What reaches the running program from outside: pushes from the local gateway through the four
// push callbacks (with a desktop notification service stand-in on the test bus), and WeChat
// replies handed over by the desktop through the program's applications entry and a second start.
#include "app/config/AppConfig.h"
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/push/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/InstanceChannel.h"
#include "support/NotificationServiceStandIn.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"
#include "tools/portal-sim/PushGateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;

namespace {

// Runs a portal simulator with a push gateway, points the program's configuration at it and at the
// test notification service, and records each posted push or WeChat code as text along with each
// log line.
class OutsideReplies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 means the simulator did not start.
        const quint16 port = portal.start();
        ASSERT_NE(port, 0);
        QVariantMap configuration = PortalSimulator::pushConfiguration(port);
        // Desktop notifications go to the test service on the bus, found by its name.
        configuration.insert("desktopNotificationService", notifications.name());
        platform::Configuration::instance().setOverrides(configuration);
        platform::UserDefaults::standard()->setBool(true, "launched");
        sink = platform::Log::addSink([this](const QString &line) { logged << line; });
        // Each of the three notifications is recorded as "name:value", using "code" for
        // WechatAuthCode and "payload" for the others; a WechatAuthCode with code C0DE gives
        // "WechatAuthCode:C0DE".
        for (const char *name : {"GeTuiPushLoadNewWeb", "backGeTuiPushLoadNewWeb", "WechatAuthCode"})
            platform::NotificationCenter::defaultCenter()->addObserver(
                QString::fromLatin1(name), nullptr, [this](const platform::Notification &n) {
                    posted << n.name + ":" + n.object.toMap().value(n.name == "WechatAuthCode" ? "code" : "payload").toString();
                });
    }
    // The log sink is removed and the delegate detached from the application before it is
    // destroyed, so the application never keeps a dangling delegate.
    void TearDown() override
    {
        platform::Log::removeSink(sink);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
    // Each case calls this only after its own set-up, so the observers and configuration are
    // already in place when the program starts.
    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
    }
    // QStringList::filter matches on part of a line, so any logged line containing the text
    // counts.
    bool logContains(const QString &text) const { return !logged.filter(text).isEmpty(); }

    PortalSimulator portal;
    testsupport::NotificationServiceStandIn notifications;
    std::unique_ptr<AppDelegate> delegate;
    QStringList posted;
    QStringList logged;
    int sink = 0;
};

} // namespace

TEST_F(OutsideReplies, FourPushCallbacksAgainstTheLocalGateway)
{
    if (!notifications.isRunning())
        GTEST_SKIP() << "no session bus";
    LoginModel::sharedInstance()->setIsLogin(true); // pushes are presented to a signed-in user only
    launch();
    // The probe captures this flag by reference, so setting it to false later changes how the next
    // pushes are presented.
    bool foreground = true;
    platform::PushClient::shared()->setForegroundProbe([&] { return foreground; });
    portalsim::PushGateway *gateway = portal.pushGateway();
    // One open stream means the client has connected; its client id must then be the one stored in
    // the login model.
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway->openStreamCount() == 1; }));
    EXPECT_EQ(LoginModel::sharedInstance()->c_id(), gateway->clientIds().value(0)) << "the client id is stored";
    gateway->bind(LoginModel::sharedInstance()->c_id(), QStringLiteral("u-1")); // as a sign-in would

    // In front, the push is posted at once as GeTuiPushLoadNewWeb, presented with options 0, and
    // no desktop notification is shown.
    gateway->send({{"payload", "front"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList({"GeTuiPushLoadNewWeb:front"}));
    EXPECT_TRUE(logContains("presented with options 0"));
    EXPECT_TRUE(notifications.shown().isEmpty()) << "nothing is shown in front";

    foreground = false;
    // In the background, a push carrying an aps alert becomes a desktop notification with that
    // alert as its body; nothing is posted until it is opened.
    gateway->send({{"payload", "back"}, {"aps", QVariantMap{{"alert", "新通知"}}}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return notifications.shown().size() == 1; }));
    EXPECT_EQ(notifications.shown().first().body, "新通知");
    EXPECT_EQ(posted.size(), 1) << "only opening it reports it";
    // Opening the notification by its id posts it under the "back..." name.
    notifications.invoke(notifications.shown().first().id);
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted.last(), "backGeTuiPushLoadNewWeb:back");
    EXPECT_TRUE(logContains("opened notification handled with fetch result 1"));

    // A content-available push is handled silently: fetch result 1 is logged, nothing is posted,
    // and no new notification is shown.
    gateway->send({{"payload", "quiet"}, {"content-available", 1}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return logContains("silent notification handled with fetch result 1"); }));
    EXPECT_EQ(posted.size(), 2) << "a silent notification posts nothing";
    EXPECT_EQ(notifications.shown().size(), 1);
}

// The desktop's own answer about the default program of a type, from `gio mime TYPE`.
QString desktopDefaultOf(const QString &type)
{
    // Waits up to 30 seconds; if gio does not finish, whatever output it has written so far is
    // returned.
    QProcess gio;
    gio.start(QStandardPaths::findExecutable(QStringLiteral("gio")), {QStringLiteral("mime"), type});
    gio.waitForFinished(30000);
    return QString::fromUtf8(gio.readAllStandardOutput()).trimmed();
}

TEST_F(OutsideReplies, DesktopEntryNamesTheReplySchemeAndASecondStartHandsTheReplyOver)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) << "scripts/setup installs libglib2.0-bin";
    // Pointing both XDG homes at temporary folders keeps the entry and the defaults written here
    // out of the real user's files; the saved values are put back at the end.
    QTemporaryDir dataHome, configHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QFile choices(configHome.path() + "/mimeapps.list");
    ASSERT_TRUE(choices.open(QIODevice::WriteOnly));
    // An earlier default of another type, used below to check that installing keeps other choices.
    choices.write("[Default Applications]\ntext/html=browser.desktop\n");
    choices.close();
    using platform::DesktopEntry;
    const QString scheme = AppConfig::wechatAppId();
    // The reply scheme is the WeChat app id; the entry must list it as an x-scheme-handler type
    // and start this binary with the address as %u.
    EXPECT_EQ(DesktopEntry::install("Zanq_p", "Zanq_p", {scheme}), DesktopEntry::Result::Written);
    QFile entry(dataHome.path() + "/applications/Zanq_p.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/" + scheme + ";\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QCoreApplication::applicationFilePath() + " %u\n")) << text.toStdString();
    // Installing again with the same content leaves the file alone and reports Unchanged.
    EXPECT_EQ(DesktopEntry::install("Zanq_p", "Zanq_p", {scheme}), DesktopEntry::Result::Unchanged);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An entry with an old Exec path counts as outdated, so the next install rewrites it.
    entry.write("[Desktop Entry]\nExec=/old/place/Zanq_p %u\n");
    entry.close();
    EXPECT_EQ(DesktopEntry::install("Zanq_p", "Zanq_p", {scheme}), DesktopEntry::Result::Written) << "an outdated entry is replaced";
    // Writing the entry is not enough for the desktop to pick it: the user's defaults name it.
    const QString answer = desktopDefaultOf("x-scheme-handler/" + scheme);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Default application for “x-scheme-handler/%1”: Zanq_p.desktop\n").arg(scheme)))
        << answer.toStdString();
    ASSERT_TRUE(choices.open(QIODevice::ReadOnly));
    EXPECT_TRUE(choices.readAll().startsWith("[Default Applications]\ntext/html=browser.desktop\n")) << "other choices stay";
    choices.close();
    // From here on the entry starts the program itself, as an installed one does.
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../app/Zanq_p");
    // ... with this case's container, so that the copy the desktop starts finds this one.
    const QByteArray savedHome = qgetenv("ZANQ_HOME");
    // The desktop starts the program with the environment in place here, so the copy it starts
    // uses this case's container.
    qputenv("ZANQ_HOME", testsupport::currentHome().toUtf8());
    // This install names the program's path as the one the entry starts.
    EXPECT_EQ(DesktopEntry::install("Zanq_p", "Zanq_p", {scheme}, {program}), DesktopEntry::Result::Written);

    launch();
    // The running program listens on the channel, so a second start can hand its address over to
    // it.
    platform::InstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZANQ_HOME", testsupport::currentHome());
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationDirPath() + "/../app/Zanq_p", {scheme + "://oauth?code=C0DE&state=s1"});
    const bool ended = testsupport::waitUntil([&] { return second.state() == QProcess::NotRunning; });
    // A second start that never ends is killed so it does not outlive the case, which then fails
    // on the assertion below.
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitCode(), 0) << "the second start hands the address over and ends";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The clock is advanced by 0.1 on every poll, so anything in the program waiting on its
        // clock can go on while the test waits.
        platform::Clock::advance(0.1);
        return !posted.isEmpty();
    }));
    EXPECT_EQ(posted, QStringList({"WechatAuthCode:C0DE"}));

    // As a person (or the messenger) delivers a reply: the desktop opens the address.
    QProcess open;
    // gio open goes through the desktop's default for the scheme, which is the entry installed
    // above; it starts the program, which hands the address over to this instance.
    open.start(QStandardPaths::findExecutable(QStringLiteral("gio")), {"open", scheme + "://oauth?code=G10&state=s2"});
    ASSERT_TRUE(open.waitForFinished(30000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    // (The launch's own "backGeTuiPushLoadNewWeb" may come in between as the clock moves.)
    ASSERT_TRUE(testsupport::waitUntil([&] {
        platform::Clock::advance(0.1);
        return posted.filter("WechatAuthCode").size() == 2;
    }, 60000));
    EXPECT_EQ(posted.filter("WechatAuthCode"), QStringList({"WechatAuthCode:C0DE", "WechatAuthCode:G10"}));
    // qgetenv gives a null array for an unset variable, so a variable unset at the start is unset
    // again rather than set to empty.
    for (const auto &[name, saved] : {std::pair{"XDG_DATA_HOME", savedDataHome}, std::pair{"XDG_CONFIG_HOME", savedConfigHome},
                                      std::pair{"ZANQ_HOME", savedHome}}) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}
