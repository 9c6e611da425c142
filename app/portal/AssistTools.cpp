/*
 * Chooses a base address from the login model or from the configuration.
 */
#include "app/portal/AssistTools.h"

#include "app/config/AppConfig.h"
#include "app/session/LoginModel.h"

QString AssistTools::localBaseUrl()
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString localUrl = login->localUrl();
    // Only a null address falls back; an empty but non-null one is still returned.
    if (login->isLocal() && !localUrl.isNull())
        return localUrl;
    return AppConfig::evaluationPlatformBaseURL();
}
