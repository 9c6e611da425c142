#pragma once

#include <QString>
#include <QVariantMap>

// The application's configuration values with their compiled-in defaults, registered into the
// platform configuration before main() runs. A JSON file named by $ZANQ_CONFIG overrides any of
// them (tests and scripts/run point the program at the local portal this way).
class AppConfig
{
public:
    // Keys of the configuration file.
    static constexpr const char GrowthPortalBaseURL[] = "growthPortalBaseURL";
    static constexpr const char EvaluationPlatformBaseURL[] = "evaluationPlatformBaseURL";
    static constexpr const char BasePlatformBaseURL[] = "basePlatformBaseURL";
    static constexpr const char MainSiteBaseURL[] = "mainSiteBaseURL";
    // The host of the product's download page, ending in "/".
    static constexpr const char DownloadPageHost[] = "downloadPageHost";
    static constexpr const char QQSupportURL[] = "qqSupportURL";
    static constexpr const char PushAppId[] = "pushAppId";
    static constexpr const char PushAppKey[] = "pushAppKey";
    static constexpr const char PushAppSecret[] = "pushAppSecret";
    // The push gateway the push client registers with; empty = no gateway (the client stays idle).
    static constexpr const char PushGateway[] = "pushGateway";
    static constexpr const char WechatAppId[] = "wechatAppId";
    static constexpr const char WechatUniversalLink[] = "wechatUniversalLink";
    static constexpr const char ShareKitAppKey[] = "shareKitAppKey";
    static constexpr const char ShareKitAppSecret[] = "shareKitAppSecret";
    static constexpr const char ReverseGeocodingURL[] = "reverseGeocodingURL";
    static constexpr const char LocationSource[] = "locationSource";
    // The agreement pages on the content server, shown by address in the in-app page.
    static constexpr const char UserAgreementPageURL[] = "userAgreementPageURL";
    static constexpr const char PrivacyPageURL[] = "privacyPageURL";

    static QVariantMap defaults();
    // Makes the defaults known to the platform's configuration; called once at start, before
    // anything reads a value.
    static void registerDefaults();
    static QString value(const char *key);

    // The portal's four base addresses; each ends in "/".
    static QString growthPortalBaseURL() { return value(GrowthPortalBaseURL); }
    static QString evaluationPlatformBaseURL() { return value(EvaluationPlatformBaseURL); }
    static QString basePlatformBaseURL() { return value(BasePlatformBaseURL); }
    static QString mainSiteBaseURL() { return value(MainSiteBaseURL); }

    // The download page on its configured host.
    static QString downloadPageURL() { return value(DownloadPageHost) + QStringLiteral("pages/official/h5/download.jsp"); }
    static QString qqSupportURL() { return value(QQSupportURL); }
    static QString pushAppId() { return value(PushAppId); }
    static QString pushAppKey() { return value(PushAppKey); }
    static QString pushAppSecret() { return value(PushAppSecret); }
    static QString pushGateway() { return value(PushGateway); }
    static QString wechatAppId() { return value(WechatAppId); }
    static QString wechatUniversalLink() { return value(WechatUniversalLink); }
    static QString shareKitAppKey() { return value(ShareKitAppKey); }
    static QString shareKitAppSecret() { return value(ShareKitAppSecret); }
    static QString reverseGeocodingURL() { return value(ReverseGeocodingURL); }
    // "system" for the platform's position source, or the path of an NMEA file.
    static QString locationSource() { return value(LocationSource); }
    static QString userAgreementPageURL() { return value(UserAgreementPageURL); }
    static QString privacyPageURL() { return value(PrivacyPageURL); }
};
