/*
 * Collects the origins of the addresses the app is allowed to talk to and checks a page's origin
 * against them. The allowed addresses come from the stored home page, the configured base
 * addresses and the signed-in school's stored addresses. originOf reduces every address to scheme,
 * host and explicit port, so both sides compare alike.
 */
#include "app/web/TrustedPageOrigins.h"

#include "app/config/AppConfig.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/UserDefaults.h"

QString TrustedPageOrigins::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    const QString host = url.host().toLower();
    if (defaultPort < 0 || host.isEmpty())
        return QString();
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(url.port(defaultPort));
}

QStringList TrustedPageOrigins::trustedOrigins()
{
    const LoginModel *login = LoginModel::sharedInstance();
    const QStringList addresses = {
        platform::UserDefaults::standard()->stringForKey(QStringLiteral("redirect_url")),
        AppConfig::growthPortalBaseURL(),
        AppConfig::evaluationPlatformBaseURL(),
        AppConfig::basePlatformBaseURL(),
        AppConfig::mainSiteBaseURL(),
        login->localUrl(),
        login->localUrlKp(),
        login->terminalCDN(),
        login->czCDN(),
        login->baseCDN(),
        login->registerCDN(),
        login->zzczCDN(),
        login->kpCDN(),
    };
    QStringList origins;
    for (const QString &address : addresses) {
        const QString origin = originOf(QUrl(address));
        // Unset or unusable addresses drop out here, and an origin shared by several addresses is
        // kept once.
        if (!origin.isEmpty() && !origins.contains(origin))
            origins.append(origin);
    }
    return origins;
}

bool TrustedPageOrigins::isTrusted(const QUrl &pageUrl)
{
    const QString origin = originOf(pageUrl);
    // The list never holds an empty origin; the empty check only spares rebuilding it for a page
    // that has no http or https origin.
    return !origin.isEmpty() && trustedOrigins().contains(origin);
}
