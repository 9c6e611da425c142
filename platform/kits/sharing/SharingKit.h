#pragma once

#include "platform/foundation/Error.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace platform {

// The sharing kit: registration of the messenger platform at launch, the report of the user's
// privacy consent, and shares. There is no sharing service behind it on this system: every call
// is recorded (tests and diagnostics read them back) and logged, secrets masked; a share fails
// unless a share handler is installed.
class SharingKit
{
public:
    enum ResponseState { StateBegin = 0, StateSuccess = 1, StateFail = 2, StateCancel = 3 };

    // Called for every state a share goes through, on the main thread; a failure's error carries
    // its message as "error_message" in the user information.
    using StateChanged = std::function<void(int state, const QVariantMap &userData, const QVariant &contentEntity,
                                            const Error &error)>;
    struct Share
    {
        int platformType = 0;
        QVariantMap parameters;
    };
    // Carries a share out and reports its states (tests install one).
    using ShareHandler = std::function<void(const Share &share, const StateChanged &stateChanged)>;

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

    // Shares the parameters (made by the builders of SharingKitShareParameters.h) to the
    // platform. The states are reported after this call has returned.
    static void share(int platformType, const QVariantMap &parameters, StateChanged stateChanged);
    static QList<Share> shares();
    static void setShareHandler(ShareHandler handler);
};

} // namespace platform
