#pragma once

#include "platform/kits/launchad/LaunchAdConfiguration.h"
#include "platform/kits/launchad/LaunchAdDelegate.h"

#include <QObject>
#include <optional>

// Shows the portal's first launch advert over the window at every start. Created before the
// launch so that it hears the end of launching; then it asks for the advert (the launch advert
// waits 2 s for it and shows it for 3 s) and, when the advert has gone, posts
// "splashAdShowFinish", on which the sign-in screen shows a pending message.
class KOVASplashAdManager : public QObject, public platform::LaunchAdDelegate
{
    Q_OBJECT
public:
    static KOVASplashAdManager *shareManager();

    void setupLaunchAd();
    void networkLaunchAd();

    // The advert configuration for the data of a "listAd4App" reply (whatever it holds).
    static platform::LaunchAdConfiguration configurationFor(const QVariant &data);

    // The advert with a picture of the program's own resources instead of the portal's. Nothing
    // in the program shows it.
    void localLaunchAd();
    // Its configuration for a screen whose current mode is that many pixels high (none: the
    // screen did not tell).
    static platform::LaunchAdConfiguration localConfiguration(std::optional<int> currentModeHeight);
    // The resource picture for such a screen.
    static QString localImageName(std::optional<int> currentModeHeight);

    // A tap keeps the advert and opens nothing.
    bool launchAdClicked(const QVariant &openModel, const QPointF &point) override;
    void launchAdDidFinish() override;

    static QString finishNotification() { return QStringLiteral("splashAdShowFinish"); }

private:
    KOVASplashAdManager();
};
