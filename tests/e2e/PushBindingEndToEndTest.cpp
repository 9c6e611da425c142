// Two starts of a signed-in program against the local portal, from a fresh container: the push
// client keeps its id across the starts, the portal has that id bound, and the gateway's pushes,
// which go to bound ids only, reach the program both times.
#include "support/TestEnvironment.h"
#include "support/Wait.h"
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/push/PushClient.h"
#include "platform/ui/Application.h"
#include "tools/portal-sim/PortalSimulator.h"
#include "tools/portal-sim/PushGateway.h"

#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;

namespace {

constexpr int kTimeoutMs = 60000;

class PushBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        platform::Configuration::instance().setOverrides(PortalSimulator::pushConfiguration(portal.port()));
        platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
        LoginModel *login = LoginModel::sharedInstance();
        login->setSiteCode(PortalSimulator::demoSiteCode());
        login->setLogin_token(PortalSimulator::demoToken());
        login->setIsLogin(true);
    }
    void TearDown() override { endProgram(); }

    void startProgram()
    {
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
        platform::PushClient::shared()->setForegroundProbe([] { return true; });
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("GeTuiPushLoadNewWeb"), nullptr,
            [this](const platform::Notification &n) { received << n.object.toMap().value("payload").toString(); });
    }
    void endProgram()
    {
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
        testsupport::restart();
    }

    // The client ids that the program asked the portal to bind, in order.
    QStringList bindings() const
    {
        QStringList ids;
        for (const portalsim::ReceivedRequest &request : portal.requests())
            if (request.start() == QLatin1String("bindGeTui"))
                ids << request.queryValue(QStringLiteral("c_id"));
        return ids;
    }
    // Waits until the program has its stream open and has bound `count` times in all.
    bool connectedAndBound(int count)
    {
        portalsim::PushGateway *gateway = portal.pushGateway();
        return testsupport::waitUntil(
            [&] {
                return gateway->openStreamCount() == 1 && bindings().size() >= count
                    && platform::PushClient::shared()->state() == platform::PushClient::State::Connected;
            },
            kTimeoutMs);
    }
    bool pushReaches(const QString &payload)
    {
        if (portal.pushGateway()->send({{"payload", payload}}) != 1)
            return false;
        return testsupport::waitUntil([&] { return received.contains(payload); }, kTimeoutMs);
    }

    PortalSimulator portal;
    std::unique_ptr<AppDelegate> delegate;
    QStringList received;
};

} // namespace

TEST_F(PushBinding, TheKeptClientIdIsBoundAndReachedAcrossTwoStarts)
{
    portalsim::PushGateway *gateway = portal.pushGateway();

    startProgram();
    ASSERT_TRUE(connectedAndBound(1)) << bindings().join(' ').toStdString();
    const QString clientId = platform::PushClient::shared()->clientId();
    ASSERT_FALSE(clientId.isEmpty());
    // The silent sign-in and the registration finish in either order; the current id gets bound.
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway->boundClientIds().contains(clientId); }, kTimeoutMs))
        << bindings().join(' ').toStdString();
    EXPECT_TRUE(pushReaches(QStringLiteral("first start")));
    endProgram();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway->openStreamCount() == 0; }, kTimeoutMs));

    const qsizetype bindingsBefore = bindings().size();
    startProgram();
    ASSERT_TRUE(connectedAndBound(int(bindingsBefore) + 1));
    EXPECT_EQ(platform::PushClient::shared()->clientId(), clientId) << "the installation keeps its id";
    EXPECT_EQ(gateway->clientIds(), QStringList{clientId}) << "the gateway knows one installation";
    EXPECT_EQ(gateway->boundClientIds(), QStringList{clientId});
    EXPECT_EQ(bindings().filter(clientId).size(), bindings().size()) << "only the current id was ever bound";
    EXPECT_TRUE(pushReaches(QStringLiteral("second start")));
}
