#pragma once

#include "platform/ui/UserActivity.h"

#include <QUrl>
#include <QVariantMap>

namespace platform {

// What the application object tells its delegate. Only the launch is required.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(const QVariantMap &launchOptions) = 0;
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    // An address opened by another program; answers whether it was handled.
    virtual bool openURL(const QUrl &url, const QVariantMap &options)
    {
        Q_UNUSED(url);
        Q_UNUSED(options);
        return false;
    }
    virtual bool continueUserActivity(const UserActivity &activity)
    {
        Q_UNUSED(activity);
        return false;
    }
};

} // namespace platform
