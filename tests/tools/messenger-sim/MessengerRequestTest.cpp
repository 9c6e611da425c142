// The messenger stand-in reads the program's authorisation request and answers on the program's
// reply address with the request's own state, in the form the program's WeChat client takes.
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/kits/sharing/WeChatClientDelegate.h"
#include "platform/desktop/DesktopEntry.h"
#include "tools/messenger-sim/MessengerRequest.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using messengersim::MessengerRequest;

namespace {

// The app id each test registers and then expects back in the parsed request.
const QString kAppId = QStringLiteral("wx3f8a6c1e0b9d4725");

// Keeps every response in the order it arrives, so tests can check each by index.
class RecordingDelegate : public platform::WeChatClientDelegate
{
public:
    void onResp(const platform::WeChatAuthResponse &response) override { responses << response; }
    QList<platform::WeChatAuthResponse> responses;
};

TEST(MessengerRequest, TakesTheProgramsRequestAndRefusesOtherAddresses)
{
    // Each test registers the app itself instead of depending on the order in which tests run.
    ASSERT_TRUE(platform::WeChatClient::registerApp(kAppId, QStringLiteral("https://links.example/zanq/")));
    const QUrl sent = platform::WeChatClient::authRequestURL({QStringLiteral("snsapi_userinfo"), QStringLiteral("signin-0a1b")});
    // A round trip: the address the program builds must parse back into the same app id, scope and
    // state.
    const std::optional<MessengerRequest> request = MessengerRequest::parse(sent);
    ASSERT_TRUE(request) << sent.toString().toStdString();
    EXPECT_EQ(request->appId, kAppId);
    EXPECT_EQ(request->scope, "snsapi_userinfo");
    EXPECT_EQ(request->state, "signin-0a1b");

    // Each address must be refused with a reason that contains the given text. A wrong scheme, a
    // different app id and a share path instead of auth are refused, and a state with a space
    // counts as missing just as an absent one does.
    const struct
    {
        const char *address;
        const char *why;
    } refused[] = {
        {"mqq://app/wx3f8a6c1e0b9d4725/auth/?scope=snsapi_userinfo&state=s", "no address of the messenger"},
        {"weixin://app/wx00000000zanqp00/auth/?scope=snsapi_userinfo&state=s", "no app id of the form"},
        {"weixin://app/wx3f8a6c1e0b9d4725/share/?scope=snsapi_userinfo&state=s", "no app id of the form"},
        {"weixin://app/wx3f8a6c1e0b9d4725/auth/?scope=snsapi_everything&state=s", "unknown scope"},
        {"weixin://app/wx3f8a6c1e0b9d4725/auth/?scope=snsapi_userinfo", "state is missing"},
        {"weixin://app/wx3f8a6c1e0b9d4725/auth/?scope=snsapi_userinfo&state=a%20b", "state is missing"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.address);
        QString why;
        // parse fills why only when it refuses; the check is by substring, so the message may
        // carry more detail.
        EXPECT_FALSE(MessengerRequest::parse(QUrl(QString::fromLatin1(c.address)), &why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.why))) << why.toStdString();
    }
}

TEST(MessengerRequest, RepliesReachTheProgramWithTheRequestsState)
{
    ASSERT_TRUE(platform::WeChatClient::registerApp(kAppId, QStringLiteral("https://links.example/zanq/")));
    // The state holds & and =, so the reply has to escape it; the test checks it comes back
    // unchanged.
    const MessengerRequest request{kAppId, QStringLiteral("snsapi_userinfo"), QStringLiteral("home-7f&x=1")};
    RecordingDelegate delegate;
    // A reply carrying the simulator's bound code must reach the delegate with that code and the
    // request's state.
    EXPECT_TRUE(platform::WeChatClient::handleOpenURL(request.reply(portalsim::PortalSimulator::boundWechatCode()), &delegate));
    // An empty code stands for a declined request: the delegate gets UserCancel while the state is
    // still passed through.
    EXPECT_TRUE(platform::WeChatClient::handleOpenURL(request.reply(QString()), &delegate));
    // Asserted before indexing, so a missing response stops the test instead of reading past the
    // list.
    ASSERT_EQ(delegate.responses.size(), 2);
    EXPECT_EQ(delegate.responses[0].code, portalsim::PortalSimulator::boundWechatCode());
    EXPECT_EQ(delegate.responses[0].state, "home-7f&x=1");
    EXPECT_EQ(delegate.responses[1].errCode, platform::WeChatAuthResponse::UserCancel) << "a declined request has no code";
    EXPECT_EQ(delegate.responses[1].state, "home-7f&x=1");
}

// Registered the way scripts/run does it, the stand-in is the desktop's choice for the
// messenger's addresses.
TEST(MessengerRequest, RegistersAsTheDesktopsHandlerOfTheMessengersAddresses)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(gio.isEmpty()) << "gio is missing (scripts/setup installs libglib2.0-bin)";
    // Own data and config folders, so the registration writes there and the desktop settings of
    // whoever runs the tests stay untouched.
    QTemporaryDir data, config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess tool;
    tool.setProcessEnvironment(environment);
    // The tool is found relative to the test program's folder, in the build tree's tools folder.
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/messenger-sim/messenger-sim"),
               {QStringLiteral("--register"), QStringLiteral("--answer"), QStringLiteral("bound")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QProcess query;
    query.setProcessEnvironment(environment);
    // gio mime prints the desktop's current handler for the scheme, read from the same private
    // folders.
    query.start(gio, {QStringLiteral("mime"), QStringLiteral("x-scheme-handler/weixin")});
    ASSERT_TRUE(query.waitForFinished(60000));
    const QString answer = QString::fromUtf8(query.readAllStandardOutput());
    // The expected text includes the typographic closing quote exactly as it appears in the tool's
    // output.
    EXPECT_TRUE(answer.contains(QStringLiteral("x-scheme-handler/weixin”: zanq-messenger-sim.desktop"))) << answer.toStdString();
}

} // namespace
