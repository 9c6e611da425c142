#include "app/config/AppConfig.h"
#include "app/launch/AppDelegate.h"
#include "app/splash/KOVASplashAdManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/net/NetworkAccess.h"
#include "platform/desktop/TerminationSignals.h"
#include "platform/ui/Application.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/InstanceChannel.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources);
    AppConfig::registerDefaults();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanq_p"));
    QApplication::setDesktopFileName(QStringLiteral("Zanq_p"));

    // Replies from other programs arrive as addresses; a second start hands them over and ends.
    const QList<QUrl> openedURLs = platform::InstanceChannel::urlsFromArguments(QApplication::arguments());
    platform::InstanceChannel channel;
    if (channel.forwardToRunningInstance(openedURLs))
        return 0;
    channel.listen();
    platform::TerminationSignals::exitApplicationOnSignals();
    platform::NetworkAccess::prepareInBackground();
    // The desktop brings WeChat replies back through the entry that names the reply scheme. No
    // reply can come before the person sees the window, so the entry waits for the first frame.
    platform::FirstFrame::whenPainted(&qtApplication, [] {
        platform::DesktopEntry::install(QApplication::desktopFileName(), QApplication::applicationName(),
                                        {AppConfig::wechatAppId()});
    });

    // Made before the launch, so that it hears the end of launching and shows the advert.
    KOVASplashAdManager::shareManager();
    AppDelegate delegate;
    platform::Application::shared()->setDelegate(&delegate);
    QVariantMap launchOptions;
    if (!openedURLs.isEmpty())
        launchOptions.insert(platform::Application::LaunchOptionsURLKey, openedURLs.first());
    const bool launched = platform::Application::shared()->launch(launchOptions);
    for (const QUrl &url : openedURLs)
        platform::Application::shared()->handleOpenURL(url);
    if (!launched)
        return 1;
    return QApplication::exec();
}
