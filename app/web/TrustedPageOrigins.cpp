#include "app/web/TrustedPageOrigins.h"

#include "app/core/AppConfig.h"
#include "app/core/LoginModel.h"
#include "platform/foundation/UserDefaults.h"

namespace {

QString hostOf(const QString &address)
{
    return QUrl(address).host().toLower();
}

} // namespace

QStringList TrustedPageOrigins::trustedHosts()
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
    QStringList hosts;
    for (const QString &address : addresses) {
        const QString host = hostOf(address);
        if (!host.isEmpty() && !hosts.contains(host))
            hosts.append(host);
    }
    return hosts;
}

bool TrustedPageOrigins::isTrusted(const QUrl &pageUrl)
{
    const QString scheme = pageUrl.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    const QString host = pageUrl.host().toLower();
    return !host.isEmpty() && trustedHosts().contains(host);
}
