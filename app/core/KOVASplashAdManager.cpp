/*
 * Shows a launch advert once the application reports that launching has finished. The observer is
 * added in the constructor, so the advert is set up only if the manager from shareManager() exists
 * when that notification is posted. The launch-ad kit is set to wait up to 2 s for data, the
 * advert is requested, and the reply's first record becomes an image configuration shown for 3 s.
 * The manager is the kit's delegate: it does not act on a click, and the end of the advert posts
 * the manager's finish notification.
 */
#include "app/core/KOVASplashAdManager.h"

#include "app/core/LaunchAdModel.h"
#include "app/core/RequestInterface.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/LaunchAd.h"
#include "platform/kits/RecordMapper.h"
#include "platform/ui/Application.h"

namespace {
constexpr double kWaitDataSeconds = 2;
constexpr double kDisplaySeconds = 3;
constexpr double kFinishAnimationSeconds = 0.8;
} // namespace

KOVASplashAdManager::KOVASplashAdManager()
{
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
    platform::LaunchAd::setLaunchSourceType(platform::LaunchAd::SourceType::LaunchImage);
    // The end is reported to the manager also when no advert ever comes.
    platform::LaunchAd::setDelegate(this);
    platform::LaunchAd::setWaitDataDuration(kWaitDataSeconds);
    // The status and the third argument are ignored; a failed or empty reply still builds a
    // configuration that is handed to the kit.
    RequestInterface::requestAd([this](qint32, const QVariant &data, const auto &) {
        platform::log(QStringLiteral("广告数据 = %1").arg(platform::describe(data)));
        platform::LaunchAd::imageAdWithConfiguration(configurationFor(data), this);
    });
}

platform::LaunchAdConfiguration KOVASplashAdManager::configurationFor(const QVariant &data)
{
    // Only a list reply is read and anything else counts as empty; an empty list gives no model,
    // so both the image address and the open link start as null strings.
    const QVariantList list = data.typeId() == QMetaType::QVariantList ? data.toList() : QVariantList();
    const auto model = list.isEmpty() ? nullptr : platform::RecordMapper::map<LaunchAdModel>(list.first());
    const QString image = model ? model->img_url : QString();

    platform::LaunchAdConfiguration configuration;
    configuration.duration = kDisplaySeconds;
    // An address without a scheme is taken as plain http; a missing one cannot load.
    configuration.imageAddress = image.startsWith(QLatin1String("http")) ? image : QStringLiteral("http:") + image;
    configuration.contentMode = platform::ImageView::ContentMode::ScaleAspectFill;
    configuration.openModel = model ? model->link_url : QString();
    configuration.finishAnimation = platform::LaunchAdConfiguration::FinishAnimation::GrowAndFade;
    configuration.finishAnimationDuration = kFinishAnimationSeconds;
    configuration.skipButton = platform::LaunchAdConfiguration::SkipButton::CountdownText;
    return configuration;
}

bool KOVASplashAdManager::launchAdClicked(const QVariant &, const QPointF &)
{
    // The click is not acted on here; the tapped data and point are ignored.
    return false;
}

void KOVASplashAdManager::launchAdDidFinish()
{
    // Posted for every end the kit reports, whether or not an advert was shown, so observers can
    // go on past the splash.
    platform::NotificationCenter::defaultCenter()->post(finishNotification());
}
