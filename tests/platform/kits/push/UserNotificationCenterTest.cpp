/*
 * Tests the notification centre against a notification service on the session bus, chosen through
 * the "desktopNotificationService" setting. The Listener delegate records what the centre hands it
 * for foreground presentation and what the user opens, and answers presentation with its options
 * field. The fixture's add() waits for the centre's completion, so each test can then check what
 * the service showed, the centre's delivered list, the badge, the log and the notificationFinished
 * signal. A foreground probe that returns the fixture's flag decides whether a request first goes
 * to the delegate.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/push/UserNotificationCenter.h"
#include "platform/kits/push/UserNotificationCenterDelegate.h"
#include "platform/ui/Application.h"
#include "support/NotificationServiceStandIn.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::NotificationServiceStandIn;

namespace {

// Delegate whose answers the tests set. Presentation completes with options, which is 0 unless a
// test changes it. Each call is recorded by the request's "payload" user-info value, so tests can
// tell notifications apart.
class Listener : public UserNotificationCenterDelegate
{
public:
    void userNotificationCenter(UserNotificationCenter *, const UserNotification &notification,
                                std::function<void(int)> completion) override
    {
        presented << notification.request.content.userInfo.value("payload").toString();
        // Completing with 0 asks for no presentation; with Alert the service shows the
        // notification.
        completion(options);
    }
    void userNotificationCenter(UserNotificationCenter *, const NotificationResponse &response,
                                std::function<void()> completion) override
    {
        // Recorded as action identifier and payload, for example "default:" followed by the
        // payload for a plain activation.
        opened << response.actionIdentifier + ":" + response.notification.request.content.userInfo.value("payload").toString();
        completion();
    }
    int options = 0;
    QStringList presented;
    QStringList opened;
};

// Every request built here has identifier "n-1" and a push trigger; tests that need distinct
// identifiers overwrite it.
NotificationRequest pushRequest(const QVariantMap &userInfo)
{
    return {QStringLiteral("n-1"), NotificationContent::fromUserInfo(userInfo), NotificationRequest::Trigger::Push};
}

class UserNotificationCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service could not start without a session bus, so the case is skipped rather than
        // failed.
        if (!service.isRunning())
            GTEST_SKIP() << "no session bus";
        // Must come before any add, because the centre finds the service by this name. Tests that
        // set a name nobody owns get "no service" behaviour.
        Configuration::instance().setValue("desktopNotificationService", service.name());
        center.setDelegate(&listener);
        // The probe reads foreground on each call, so a test may flip it between adds.
        center.setForegroundProbe([this] { return foreground; });
    }
    // Adds the request and waits until the centre knows whether it reached the user.
    bool add(const NotificationRequest &request)
    {
        // Stays empty until the completion runs. If waitUntil gives up, the expectation fails and
        // add reports false.
        std::optional<bool> reached;
        center.add(request, [&](bool value) { reached = value; });
        EXPECT_TRUE(kitstest::waitUntil([&] { return reached.has_value(); }));
        return reached.value_or(false);
    }

    NotificationServiceStandIn service;
    UserNotificationCenter center;
    Listener listener;
    bool foreground = false;
};

} // namespace

TEST_F(UserNotificationCenterTest, BackgroundNotificationIsShownAndItsActivationReported)
{
    // The body holds markup-like text, so the test can check that it is escaped. Badge 3 is
    // checked both on the application and at the launcher.
    const QVariantMap userInfo{{"payload", "https://school.example/n"},
                               {"aps", QVariantMap{{"alert", QVariantMap{{"title", "通知"}, {"body", "明天<b>放假</b>"}}}, {"badge", 3}}}};
    // Foreground is false, so the request goes straight to the service without the delegate's
    // presentation call.
    ASSERT_TRUE(add(pushRequest(userInfo)));
    ASSERT_EQ(service.shown().size(), 1);
    const NotificationServiceStandIn::Shown shown = service.shown().first();
    EXPECT_EQ(shown.summary, "通知");
    EXPECT_EQ(shown.body, "明天&lt;b&gt;放假&lt;/b&gt;") << "outside text is never markup";
    EXPECT_TRUE(shown.actions.contains("default"));
    EXPECT_FALSE(shown.hints.value("desktop-entry").toString().isEmpty());
    EXPECT_EQ(center.deliveredNotifications().size(), 1);
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(kitstest::waitUntil([&] { return service.launcherCounts().contains(3); }))
        << "the badge reaches the launcher";

    service.invoke(shown.id + 100); // some other program's notification: not ours
    service.invoke(shown.id);
    ASSERT_TRUE(kitstest::waitUntil([&] { return !listener.opened.isEmpty(); }));
    EXPECT_EQ(listener.opened, QStringList({"default:https://school.example/n"}));
    // Opening removes the notification from the delivered list. presented stays empty because a
    // background notification never reaches the delegate's presentation call.
    EXPECT_TRUE(center.deliveredNotifications().isEmpty());
    EXPECT_TRUE(listener.presented.isEmpty());
}

TEST_F(UserNotificationCenterTest, ForegroundPresentationFollowsTheDelegatesOptions)
{
    foreground = true;
    // With options 0 the delegate still sees the request and add still reports true, but the
    // service shows nothing.
    EXPECT_TRUE(add(pushRequest({{"payload", "a"}})));
    EXPECT_EQ(listener.presented, QStringList({"a"}));
    EXPECT_TRUE(service.shown().isEmpty()) << "options 0 present nothing";

    listener.options = UserNotificationCenterDelegate::Alert;
    EXPECT_TRUE(add(pushRequest({{"payload", "b"}})));
    EXPECT_EQ(service.shown().size(), 1);
}

TEST_F(UserNotificationCenterTest, WithoutAServiceNothingIsShownAndTheLogSaysSoOnce)
{
    // A name no process owns on the bus leaves the centre without a service.
    Configuration::instance().setValue("desktopNotificationService", service.name() + "x");
    QStringList logged;
    const int sink = Log::addSink([&](const QString &line) { logged << line; });
    EXPECT_FALSE(add(pushRequest({{"payload", "a"}})));
    EXPECT_FALSE(add(pushRequest({{"payload", "b"}})));
    Log::removeSink(sink);
    // Two failed adds log the missing service only once.
    EXPECT_EQ(logged.filter("no desktop notification service").size(), 1);
    EXPECT_TRUE(center.deliveredNotifications().isEmpty());
}

// The centre says when it is done with a notification, so that what it showed (its media) can go:
// at once when it is not shown, else when it is closed or opened.
TEST_F(UserNotificationCenterTest, SaysWhenItIsDoneWithANotification)
{
    // Collects identifiers in the order the centre finishes with them.
    QStringList finished;
    QObject::connect(&center, &UserNotificationCenter::notificationFinished,
                     [&](const QString &identifier) { finished << identifier; });
    // Uses the payload as the identifier too, so finished lists read as the request names.
    auto request = [](const QString &identifier) {
        NotificationRequest made = pushRequest({{"payload", identifier}});
        made.identifier = identifier;
        return made;
    };
    ASSERT_TRUE(add(request("closed")));
    ASSERT_TRUE(add(request("opened")));
    foreground = true;
    listener.options = UserNotificationCenterDelegate::Alert;
    ASSERT_TRUE(add(request("alert in front")));
    // The two background requests and the foreground one with Alert were all shown, so none has
    // finished yet.
    EXPECT_TRUE(finished.isEmpty()) << "shown notifications may still need their media";

    listener.options = 0;
    ASSERT_TRUE(add(request("quiet in front")));
    // Options 0 in the foreground means nothing is shown, so the centre finishes with it at once.
    EXPECT_EQ(finished, QStringList({"quiet in front"}));
    Configuration::instance().setValue("desktopNotificationService", service.name() + "x");
    foreground = false;
    // Without a service the add fails, and the notification still finishes at once.
    EXPECT_FALSE(add(request("no service")));
    EXPECT_EQ(finished.last(), "no service");

    finished.clear();
    // The shown list holds "closed", "opened" and "alert in front", in that order.
    ASSERT_EQ(service.shown().size(), 3);
    service.close(service.shown().at(0).id);
    service.invoke(service.shown().at(1).id);
    ASSERT_TRUE(kitstest::waitUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, QStringList({"closed", "opened"}));
    // Only "alert in front" is still delivered, since closing and opening each removed one.
    EXPECT_EQ(center.deliveredNotifications().size(), 1);
}
