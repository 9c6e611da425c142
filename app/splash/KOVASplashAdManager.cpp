/*
 * Runs the launch advert. The one shared manager listens for the end of launching, then requests
 * the portal's advert list. It hands the launch-advert kit a configuration built from the list's
 * first entry and acts as the kit's delegate. When the kit reports the end, the manager posts
 * finishNotification. The local variant builds its configuration from a bundled picture chosen by
 * the screen's pixel height.
 */
#include "app/splash/KOVASplashAdManager.h"

#include "app/splash/LaunchAdModel.h"
#include "app/portal/RequestInterface.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/launchad/LaunchAd.h"
#include "platform/kits/records/RecordMapper.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {
// Seconds the kit waits for advert data, then shows the advert, then spends on the closing
// animation.
constexpr double kWaitDataSeconds = 2;
constexpr double kDisplaySeconds = 3;
constexpr double kFinishAnimationSeconds = 0.8;

const QString kTallPicture = QStringLiteral("LaunchAd_1284X2778.png");
const QString kShortPicture = QStringLiteral("LaunchAd_1242X2208.png");

// Screens of these current-mode heights (pixels) take the tall picture.
bool takesTallPicture(int height)
{
    // The height is matched exactly; any unlisted height gets the short picture.
    static const QList<int> heights{2436, 1792, 2688, 2340, 2532, 2778, 2556, 2796};
    return heights.contains(height);
}
} // namespace

KOVASplashAdManager::KOVASplashAdManager()
{
    // The observer is registered in the constructor. shareManager must therefore run before
    // launching ends, or this notification never triggers setupLaunchAd.
    platform::NotificationCenter::defaultCenter()->addObserver(
        platform::Application::DidFinishLaunchingNotification, this,
        [this](const platform::Notification &) { setupLaunchAd(); });
}

KOVASplashAdManager *KOVASplashAdManager::shareManager()
{
    return platform::sharedInstance<KOVASplashAdManager>([] { return new KOVASplashAdManager; });
}

void KOVASplashAdManager::setupLaunchAd()
{
    networkLaunchAd();
}

void KOVASplashAdManager::networkLaunchAd()
{
    // Source type, delegate and wait time are set before the request goes out, so the kit is
    // already waiting while the reply travels.
    platform::LaunchAd::setLaunchSourceType(platform::LaunchAd::SourceType::LaunchImage);
    // The end is reported to the manager also when no advert ever comes.
    platform::LaunchAd::setDelegate(this);
    platform::LaunchAd::setWaitDataDuration(kWaitDataSeconds);
    // The reply's code and third argument are ignored. Whatever data arrives becomes a
    // configuration and is shown, even when it carries no image.
    RequestInterface::requestAd([this](qint32, const QVariant &data, const auto &) {
        platform::log(QStringLiteral("广告数据 = %1").arg(platform::describe(data)));
        platform::LaunchAd::imageAdWithConfiguration(configurationFor(data), this);
    });
}

platform::LaunchAdConfiguration KOVASplashAdManager::configurationFor(const QVariant &data)
{
    // Anything but a non-empty list leaves the model null, and then the image and the link are
    // empty. Only the list's first record is used.
    const QVariantList list = data.typeId() == QMetaType::QVariantList ? data.toList() : QVariantList();
    const auto model = list.isEmpty() ? nullptr : platform::RecordMapper::map<LaunchAdModel>(list.first());
    const QString image = model ? model->img_url : QString();

    platform::LaunchAdConfiguration configuration;
    configuration.duration = kDisplaySeconds;
    configuration.frame = platform::Screen::mainScreen().bounds();
    // An address without a scheme is taken as plain http; a missing one cannot load.
    configuration.imageAddress = image.startsWith(QLatin1String("http")) ? image : QStringLiteral("http:") + image;
    configuration.contentMode = platform::ImageView::ContentMode::ScaleAspectFill;
    configuration.openModel = model ? model->link_url : QString();
    configuration.finishAnimation = platform::LaunchAdConfiguration::FinishAnimation::GrowAndFade;
    configuration.finishAnimationDuration = kFinishAnimationSeconds;
    configuration.skipButton = platform::LaunchAdConfiguration::SkipButton::CountdownText;
    configuration.imageOption = platform::LaunchAdConfiguration::ImageOption::Default;
    configuration.animatedImageCyclesOnce = false;
    configuration.showsOnEnterForeground = false;
    return configuration;
}

void KOVASplashAdManager::localLaunchAd()
{
    platform::LaunchAd::setLaunchSourceType(platform::LaunchAd::SourceType::LaunchImage);
    // An invalid current-mode size passes no height, which selects the short picture.
    const QSize mode = platform::Screen::mainScreen().currentModeSize();
    platform::LaunchAd::imageAdWithConfiguration(
        localConfiguration(mode.isValid() ? std::optional<int>(mode.height()) : std::nullopt), this);
}

QString KOVASplashAdManager::localImageName(std::optional<int> currentModeHeight)
{
    // Example: a height of 2532 is listed and takes the tall picture; 1920, or no height at all,
    // takes the short one.
    return currentModeHeight && takesTallPicture(*currentModeHeight) ? kTallPicture : kShortPicture;
}

platform::LaunchAdConfiguration KOVASplashAdManager::localConfiguration(std::optional<int> currentModeHeight)
{
    platform::LaunchAdConfiguration configuration;
    configuration.duration = kDisplaySeconds;
    configuration.frame = platform::Screen::mainScreen().bounds();
    configuration.imageName = localImageName(currentModeHeight);
    // Unlike the network advert, an animated picture plays one cycle only, and the close is a
    // plain fade.
    configuration.animatedImageCyclesOnce = true;
    configuration.contentMode = platform::ImageView::ContentMode::ScaleAspectFill;
    configuration.finishAnimation = platform::LaunchAdConfiguration::FinishAnimation::Fade;
    configuration.finishAnimationDuration = kFinishAnimationSeconds;
    configuration.skipButton = platform::LaunchAdConfiguration::SkipButton::CountdownText;
    configuration.showsOnEnterForeground = false;
    return configuration;
}

bool KOVASplashAdManager::launchAdClicked(const QVariant &, const QPointF &)
{
    return false;
}

void KOVASplashAdManager::launchAdDidFinish()
{
    // Only the notification's name is posted; no object or data comes with it.
    platform::NotificationCenter::defaultCenter()->post(finishNotification());
}
