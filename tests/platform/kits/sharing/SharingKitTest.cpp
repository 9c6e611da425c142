/*
 * Checks that SharingKit keeps the registered key and the messenger's platform values, answers a
 * privacy-consent report asynchronously and records it, and never writes the key into the log. A
 * log sink collects every line emitted during the test.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Log.h"
#include "platform/kits/sharing/SharingKit.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SharingKit, RecordsRegistrationAndConsentWithoutLoggingSecrets)
{
    QStringList lines;
    const int sink = Log::addSink([&](const QString &line) { lines << line; });
    EXPECT_FALSE(SharingKit::isRegistered());

    SharingKit::registerPlatforms("kit-key-123", {"wx0123456789abcdef", "", "https://links.example/app/"});
    ASSERT_TRUE(SharingKit::isRegistered());
    EXPECT_EQ(SharingKit::kitKey(), "kit-key-123");
    EXPECT_EQ(SharingKit::weChatPlatform()->appId, "wx0123456789abcdef");
    EXPECT_EQ(SharingKit::weChatPlatform()->universalLink, "https://links.example/app/");

    bool answered = false;
    bool returned = false;
    // The callback counts as answered only if returned is already true. A callback run inside
    // reportPrivacyConsent would leave answered false and make the wait fail.
    SharingKit::reportPrivacyConsent(true, [&](bool success) { answered = success && returned; });
    returned = true;
    ASSERT_TRUE(kitstest::waitUntil([&] { return answered; })) << "the answer comes after the call returned";
    EXPECT_EQ(SharingKit::consentReports(), QList<bool>({true}));

    Log::removeSink(sink);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : std::as_const(lines))
        EXPECT_FALSE(line.contains("kit-key-123")) << line.toStdString();
}
