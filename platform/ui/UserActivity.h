#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// An activity handed to the application to continue, such as an opened universal link
// (type "NSUserActivityTypeBrowsingWeb" with its web page address).
struct UserActivity
{
    QString activityType;
    QUrl webpageURL;
    QVariantMap userInfo;
};

} // namespace platform
