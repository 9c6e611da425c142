/*
 * Tests the two ways a notification request can finish, the kit's completion or the time-out:
 * whichever comes first delivers the content once, and the other then does nothing. A scripted kit
 * keeps the completion so that each test chooses when it runs, and it counts the stop calls. The
 * last test uses the default kit with a request that has no media.
 */
#include "extension/NotificationService.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A kit that answers only when the test says so, also after it was stopped.
class ScriptedKit : public PushExtensionKit
{
public:
    // Only the latest completion is kept; a second request would overwrite it.
    void processNotificationRequest(const NotificationRequest &, Completion completion) override { pending = completion; }
    void stop() override { ++stops; }
    Completion pending;
    int stops = 0;
};

struct Fixture
{
    Fixture()
    {
        // The raw pointer is taken before ownership moves to the service, and it stays valid while
        // the service lives.
        auto owned = std::make_unique<ScriptedKit>();
        kit = owned.get();
        service = std::make_unique<NotificationService>(std::move(owned));
        request.content.title = QStringLiteral("通知");
        request.content.userInfo = {{"payload", "https://school.example/n"}};
        service->didReceiveNotificationRequest(request, [this](const NotificationContent &content) { delivered << content; });
    }
    NotificationAttachment attachment() const
    {
        return {QStringLiteral("a1"), QUrl::fromLocalFile("/tmp/a1.png"), QStringLiteral("image/png")};
    }

    ScriptedKit *kit = nullptr;
    std::unique_ptr<NotificationService> service;
    NotificationRequest request;
    QList<NotificationContent> delivered;
};

} // namespace

TEST(NotificationService, KitCompletionDeliversTheContentWithItsAttachmentsOnce)
{
    Fixture f;
    ASSERT_TRUE(f.kit->pending);
    // The kit reports one attachment together with an error; the content is still delivered, with
    // that attachment.
    f.kit->pending({f.attachment()}, {Error("kit", 1, {{"NSLocalizedDescription", "one failed"}})});
    ASSERT_EQ(f.delivered.size(), 1);
    EXPECT_EQ(f.delivered.first().title, QStringLiteral("通知"));
    EXPECT_EQ(f.delivered.first().attachments, QList<NotificationAttachment>({f.attachment()}));

    f.service->serviceExtensionTimeWillExpire(); // time runs out afterwards: nothing more
    EXPECT_EQ(f.delivered.size(), 1);
    // One stop in all, counting both the completion and the expiry that followed it.
    EXPECT_EQ(f.kit->stops, 1);
}

TEST(NotificationService, TimeOutDeliversTheUnchangedCopyAndALateCompletionDoesNothing)
{
    Fixture f;
    f.service->serviceExtensionTimeWillExpire();
    EXPECT_EQ(f.kit->stops, 1);
    ASSERT_EQ(f.delivered.size(), 1);
    // On a time-out the request's own content comes back unchanged, and the kit is stopped.
    EXPECT_EQ(f.delivered.first(), f.request.content);

    f.kit->pending({f.attachment()}, {});
    EXPECT_EQ(f.delivered.size(), 1);
}

TEST(NotificationService, NotificationWithoutMediaComesBackUnchanged)
{
    NotificationService service; // with the real kit
    NotificationRequest request;
    request.content.body = QStringLiteral("明天放假");
    QList<NotificationContent> delivered;
    service.didReceiveNotificationRequest(request, [&](const NotificationContent &content) { delivered << content; });
    Clock::advance(0);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first(), request.content);
}
