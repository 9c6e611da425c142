/*
 * Supplies the compiled-in configuration defaults as a key-to-text map, registers them with the
 * platform Configuration, and reads single values back by key.
 */
#include "app/config/AppConfig.h"

#include "platform/foundation/Configuration.h"

QVariantMap AppConfig::defaults()
{
    // PushGateway defaults to the null text, which leaves the push client without a gateway.
    return {
        {GrowthPortalBaseURL, QStringLiteral("https://growth.portal.example/")},
        {EvaluationPlatformBaseURL, QStringLiteral("https://eval.portal.example/")},
        {BasePlatformBaseURL, QStringLiteral("https://base.portal.example/")},
        {MainSiteBaseURL, QStringLiteral("https://www.portal.example/")},
        {DownloadPageHost, QStringLiteral("https://www.portal.example/")},
        {QQSupportURL, QStringLiteral("mqq://im/chat?chat_type=wpa&uin=800000000&version=1&src_type=web")},
        {PushAppId, QStringLiteral("zanqPushAppId")},
        {PushAppKey, QStringLiteral("zanqPushAppKey")},
        {PushAppSecret, QStringLiteral("zanqPushAppSecret")},
        {PushGateway, QString()},
        {WechatAppId, QStringLiteral("wx3f8a6c1e0b9d4725")},
        {WechatUniversalLink, QStringLiteral("https://www.portal.example/zanq_p/")},
        {ShareKitAppKey, QStringLiteral("zanqShareKitKey")},
        {ShareKitAppSecret, QStringLiteral("zanqShareKitSecret")},
        {ReverseGeocodingURL, QStringLiteral("https://geo.portal.example/reverse")},
        {LocationSource, QStringLiteral("system")},
        {UserAgreementPageURL, QStringLiteral("https://cdn.portal.example/agreement/user.html")},
        {PrivacyPageURL, QStringLiteral("https://cdn.portal.example/agreement/privacy.html")},
    };
}

QString AppConfig::value(const char *key)
{
    // Keys are Latin-1 C strings, the AppConfig constants, converted here to QString.
    return platform::Configuration::instance().string(QString::fromLatin1(key));
}

void AppConfig::registerDefaults()
{
    platform::Configuration::instance().registerDefaults(AppConfig::defaults());
}
