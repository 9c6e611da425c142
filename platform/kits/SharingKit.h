#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The sharing kit: registration of the messenger platform at launch and the report of the
// user's privacy consent. There is no sharing service behind it on this system: both calls are
// recorded (tests and diagnostics read them back) and logged, secrets masked.
class SharingKit
{
public:
    struct WeChatPlatform
    {
        QString appId;
        QString appSecret;     // may be empty: the kit needs none for authorisation
        QString universalLink;
    };

    // Registers the kit (with its key) and the messenger platform; a later call replaces it.
    static void registerPlatforms(const QString &kitKey, const WeChatPlatform &weChat);
    static bool isRegistered();
    static QString kitKey();
    static std::optional<WeChatPlatform> weChatPlatform();

    // Reports the user's privacy consent. `result` receives the success flag on the main
    // thread, after this call has returned.
    static void reportPrivacyConsent(bool granted, std::function<void(bool success)> result = {});
    // Every consent reported so far, in order.
    static QList<bool> consentReports();
};

} // namespace platform
