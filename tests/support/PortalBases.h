#pragma once

#include "app/config/AppConfig.h"

#include <QString>
#include <QVariantMap>

namespace testsupport {

// Configuration overrides that send the program's four portal base addresses to one local
// server, each under its own folder (gp/, kp/, base/, main/).
inline QVariantMap portalBasesAt(const QString &serverBaseUrl)
{
    return {
        {AppConfig::GrowthPortalBaseURL, serverBaseUrl + "gp/"},
        {AppConfig::EvaluationPlatformBaseURL, serverBaseUrl + "kp/"},
        {AppConfig::BasePlatformBaseURL, serverBaseUrl + "base/"},
        {AppConfig::MainSiteBaseURL, serverBaseUrl + "main/"},
    };
}

} // namespace testsupport
