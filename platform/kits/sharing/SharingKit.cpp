/*
 * Records every registration, consent report and share in one function-local Record and logs each
 * one, with secrets masked. Consent results and share states go through MainQueue::async, so
 * callers hear back only after their call has returned. A share goes to the installed handler;
 * without one it fails with an error.
 */
#include "platform/kits/sharing/SharingKit.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"

namespace platform {

namespace {

struct Record
{
    bool registered = false;
    QString kitKey;
    std::optional<SharingKit::WeChatPlatform> weChat;
    QList<bool> consents;
    QList<SharingKit::Share> shares;
    SharingKit::ShareHandler shareHandler;
};

Record &record()
{
    // Built on first use, with the reset hook registered once beside it. A test reset swaps in a
    // fresh Record, which also drops the share handler.
    static Record state;
    static const bool resettable = [] {
        TestHooks::onReset([] { state = Record(); });
        return true;
    }();
    Q_UNUSED(resettable);
    return state;
}

QString masked(const QString &secret)
{
    // The log only shows whether a secret exists, never its text.
    return secret.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("****");
}

} // namespace

void SharingKit::registerPlatforms(const QString &kitKey, const WeChatPlatform &weChat)
{
    Record &state = record();
    state.registered = true;
    state.kitKey = kitKey;
    // A later registration replaces the whole earlier one, including the kit key.
    state.weChat = weChat;
    Log::write(QStringLiteral("SharingKit: registered (kit key %1); WeChat app %2, secret %3, universal link %4")
                   .arg(masked(kitKey), weChat.appId, masked(weChat.appSecret), weChat.universalLink));
}

bool SharingKit::isRegistered()
{
    return record().registered;
}

QString SharingKit::kitKey()
{
    return record().kitKey;
}

std::optional<SharingKit::WeChatPlatform> SharingKit::weChatPlatform()
{
    return record().weChat;
}

void SharingKit::reportPrivacyConsent(bool granted, std::function<void(bool)> result)
{
    record().consents.append(granted);
    Log::write(QStringLiteral("SharingKit: privacy consent reported: %1").arg(granted ? "granted" : "refused"));
    if (result)
        MainQueue::async([result] { result(true); });
}

QList<bool> SharingKit::consentReports()
{
    return record().consents;
}

void SharingKit::share(int platformType, const QVariantMap &parameters, StateChanged stateChanged)
{
    const Share request{platformType, parameters};
    record().shares.append(request);
    Log::write(QStringLiteral("SharingKit: share to platform %1").arg(platformType));
    // The handler is copied now, so a handler installed after this call does not affect this
    // share.
    const ShareHandler handler = record().shareHandler;
    MainQueue::async([handler, request, stateChanged] {
        if (handler) {
            handler(request, stateChanged);
            return;
        }
        // Without a handler only StateFail is reported, with empty user data and content. No
        // StateBegin comes before it.
        if (stateChanged)
            stateChanged(StateFail, {}, {},
                         Error(QStringLiteral("SharingKit"), StateFail,
                               {{QStringLiteral("error_message"), QStringLiteral("no sharing service on this system")}}));
    });
}

QList<SharingKit::Share> SharingKit::shares()
{
    return record().shares;
}

void SharingKit::setShareHandler(ShareHandler handler)
{
    record().shareHandler = std::move(handler);
}

} // namespace platform
