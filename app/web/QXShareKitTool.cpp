#include "app/web/QXShareKitTool.h"

#include "app/core/AppConfig.h"
#include "platform/kits/SharingKit.h"
#include "platform/kits/WeChatClient.h"

void QXShareKitTool::registerShareKit()
{
    const QString appId = AppConfig::wechatAppId();
    const QString universalLink = AppConfig::wechatUniversalLink();
    // The kit needs no WeChat secret for authorisation, so none is handed to it.
    platform::SharingKit::registerPlatforms(AppConfig::shareKitAppKey(), {appId, QString(), universalLink});
    platform::WeChatClient::registerApp(appId, universalLink);
}
