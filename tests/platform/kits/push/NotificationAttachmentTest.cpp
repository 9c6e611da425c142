#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/push/NotificationContent.h"

#include <gtest/gtest.h>

using namespace platform;

// The host writes the content out and the program reads it back: an attachment comes through as
// the same file, or not at all.
TEST(NotificationAttachment, OnlyPlainLocalFilesComeBackFromTheHost)
{
    const struct
    {
        const char *url;
        bool kept;
    } cases[] = {
        {"file:///tmp/host-1/zanq-media-x/a.png", true},
        {"file:///tmp/a%20b%23c.png", true},
        {"file://host(/share/a.png", false}, // does not parse, yet names /share/a.png
        {"file://server/share/a.png", false},
        {"file:///tmp/a.png#frag##ment", false},
        {"file:///tmp/a.png?x=1", false},
        {"https://media.example/a.png", false},
        {"file:", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const QVariantMap record{{"identifier", "a"}, {"url", c.url}, {"type", "image/png"}};
        NotificationContent content;
        content.attachments << NotificationAttachment::fromVariant(record);
        EXPECT_EQ(content.attachments.first().isValid(), c.kept);
        bool ok = false;
        const NotificationContent back = NotificationContent::fromVariant(jsonToVariant(variantToJson(content.toVariant())), &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(back.attachments.size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(back.attachments.first(), content.attachments.first());
        }
    }
}
