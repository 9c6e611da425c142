/*
 * Chooses the request base URL: the login's local URL when the login is local and one is stored,
 * otherwise the configured platform URL.
 */
#include "app/core/AssistTools.h"

#include "app/core/AppConfig.h"
#include "app/core/LoginModel.h"

QString AssistTools::localBaseUrl()
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString localUrl = login->localUrl();
    if (login->isLocal() && !localUrl.isNull())
        return localUrl;
    return AppConfig::evaluationPlatformBaseURL();
}
