// The native services that pages start through the bridge and that answer them later: the
// location with its address, code scanning and saving page images.
#include "app/web/PHomeViewController.h"

#include "app/config/AppConfig.h"
#include "app/web/LocationAnswer.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/scanning/CaptureDevice.h"
#include "platform/kits/location/LocationService.h"
#include "platform/kits/album/PhotoAlbum.h"
#include "platform/kits/images/DataAddress.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <QGuiApplication>
#include <QThread>

using platform::CaptureDevice;

namespace {

// Used for both the location timeout and the address lookup timeout in initLocation.
constexpr double kLocationTimeoutSeconds = 10;
constexpr double kImageTimeoutSeconds = 30;
// 20 * 1024 * 1024 = 20,971,520 bytes, the one cap on decoded data: addresses and on downloaded
// bodies in saveImageToDiskWithUrl.
constexpr qint64 kImageSizeLimit = 20 * 1024 * 1024;

// Gives "<name: hex address>" and puts "thread" in place of an empty object name, so an unnamed
// thread at 0x7f00 reads "<thread: 7f00>". It is used only in the camera permission logs, to show
// which thread the answer came on.
QString currentThreadName()
{
    QThread *thread = QThread::currentThread();
    const QString name = thread->objectName().isEmpty() ? QStringLiteral("thread") : thread->objectName();
    return QStringLiteral("<%1: %2>").arg(name).arg(quintptr(thread), 0, 16);
}

// With no screen to present on, the message goes to the log and no alert is shown. Otherwise the
// alert has one default action with no handler, which only dismisses it.
void presentNotice(platform::ViewController *from, const QString &message)
{
    if (!from) {
        platform::log(QStringLiteral("Web home: no screen to show \"%1\" on").arg(message));
        return;
    }
    auto *alert = new platform::AlertController(QStringLiteral("温馨提示"), message, platform::AlertController::Style::Alert);
    alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, {}});
    from->present(alert, true);
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

// Must run before getLocation, which passes m_completionBlock on as it is. The block holds only a
// weak pointer, so an answer that arrives after the controller is gone is dropped.
void PHomeViewController::initBlock()
{
    QPointer<PHomeViewController> weakSelf(this);
    m_completionBlock = [weakSelf](const std::optional<platform::Location> &location,
                                   const std::optional<platform::ReGeocode> &regeocode,
                                   const std::optional<platform::Error> &error) {
        // Whichever of location, address and error arrived is turned into the one string that the
        // page handler onGetBDLocation receives.
        const QString answer = LocationAnswer::text(location, regeocode, error);
        if (weakSelf)
            weakSelf->callPageHandler(QStringLiteral("onGetBDLocation"), answer);
    };
}

// Must run before getLocation, which dereferences m_locationManager without a check. The privacy
// flags are set on the service before the manager is made. The same timeout bounds both the
// position fix and the address lookup.
void PHomeViewController::initLocation()
{
    platform::LocationService::updatePrivacyShow(true, true);
    platform::LocationService::updatePrivacyAgree(true);
    m_locationManager = new platform::LocationManager(this);
    m_locationManager->setDelegate(this);
    m_locationManager->setDistanceFilter(platform::LocationManager::DistanceFilterNone);
    m_locationManager->setDesiredAccuracy(platform::LocationManager::DesiredAccuracyBest);
    m_locationManager->setPausesLocationUpdatesAutomatically(false);
    m_locationManager->setAllowsBackgroundLocationUpdates(true);
    m_locationManager->setLocationTimeout(kLocationTimeoutSeconds);
    m_locationManager->setReGeocodeTimeout(kLocationTimeoutSeconds);
    m_locationManager->setPositionSource(AppConfig::locationSource());
    m_locationManager->setReverseGeocodingURL(AppConfig::reverseGeocodingURL());
}

// Each call asks once, and the answer comes back through the block that initBlock stored.
void PHomeViewController::getLocation()
{
    m_locationManager->requestLocation(true, m_completionBlock);
}

void PHomeViewController::scanQrCode()
{
    // The scanner is held through a QPointer because QRCodeScanVC decides its fate: it may present
    // it, schedule its deletion, or present it later after a permission prompt. The success block
    // set afterwards is therefore in place before any scan can finish.
    QPointer<WCQRCodeScanningVC> scanner = new WCQRCodeScanningVC;
    QRCodeScanVC(scanner);
    if (!scanner)
        return;
    QPointer<PHomeViewController> weakSelf(this);
    // The scanned text goes to the page handler onQrResult2H5 only while the controller still
    // exists.
    scanner->setScanQrSuccessBlock([weakSelf](const QString &text) {
        if (weakSelf)
            weakSelf->callPageHandler(QStringLiteral("onQrResult2H5"), text);
    });
}

// Takes charge of `scanner`: every path either presents it or hands it to deleteLater, either here
// or in the permission callback.
void PHomeViewController::QRCodeScanVC(WCQRCodeScanningVC *scanner)
{
    if (!CaptureDevice::hasVideoDevice()) {
        scanner->deleteLater();
        presentNotice(getCurrentVC(), QStringLiteral("未检测到您的摄像头"));
        return;
    }
    switch (CaptureDevice::authorizationStatus()) {
    case CaptureDevice::AuthorizationStatus::NotDetermined: {
        QPointer<PHomeViewController> weakSelf(this);
        QPointer<WCQRCodeScanningVC> pending(scanner);
        // For a first-time prompt the decision comes later, so this branch returns at once and
        // leaves presenting or freeing the scanner to the callback.
        CaptureDevice::requestAccessForVideo([weakSelf, pending](bool granted) {
            const QString thread = currentThreadName();
            if (!granted) {
                platform::log(QStringLiteral("用户第一次拒绝了访问相机权限 - - %1").arg(thread));
                // The refused scanner is freed on the main thread, not on the thread that
                // delivered the answer.
                platform::MainQueue::async([pending] {
                    if (pending)
                        pending->deleteLater();
                });
                return;
            }
            // The answer comes on a background thread, which hands the presentation to the main
            // thread and waits until it has been started before it says so.
            platform::MainQueue::sync([weakSelf, pending] {
                // The scanner may have been destroyed while the prompt was open; then there is
                // nothing to show.
                if (!pending)
                    return;
                // The screen to present on is looked up when the answer arrives, not when the
                // request was made. If there is none, the scanner is freed instead.
                platform::ViewController *top = weakSelf ? weakSelf->getCurrentVC() : nullptr;
                if (top)
                    top->present(pending, true);
                else
                    pending->deleteLater();
            });
            platform::log(QStringLiteral("用户第一次同意了访问相机权限 - - %1").arg(thread));
        });
        return;
    }
    // A restricted camera is only logged, with no notice to the user; the scanner is freed after
    // the switch.
    case CaptureDevice::AuthorizationStatus::Restricted:
        platform::log(QStringLiteral("因为系统原因, 无法访问相册"));
        break;
    case CaptureDevice::AuthorizationStatus::Denied:
        // The notice names the application's display name in the settings path the user is told to
        // open.
        presentNotice(getCurrentVC(), QStringLiteral("请去-> [设置 - 隐私 - 相机 - %1] 打开访问开关")
                                          .arg(QGuiApplication::applicationDisplayName()));
        break;
    case CaptureDevice::AuthorizationStatus::Authorized:
        // Without a screen to present on, control falls through to the deletion below.
        if (platform::ViewController *top = getCurrentVC()) {
            top->present(scanner, true);
            return;
        }
        break;
    }
    // Reached for Restricted, for Denied, and for Authorized with no screen. The scanner was never
    // shown in these cases, so it is freed here.
    scanner->deleteLater();
}

// When the key window is not at normal level, the first normal-level window in the application's
// list is used instead. The presented chain is then followed to its end, and a navigation
// controller found there is replaced by its top controller. The result is null when there is no
// window or no root controller.
platform::ViewController *PHomeViewController::getCurrentVC() const
{
    platform::Application *application = platform::Application::shared();
    platform::Window *window = application->keyWindow();
    if (window && window->windowLevel() != platform::Window::LevelNormal) {
        for (platform::Window *candidate : application->windows()) {
            if (candidate->windowLevel() == platform::Window::LevelNormal) {
                window = candidate;
                break;
            }
        }
    }
    platform::ViewController *current = window ? window->rootViewController() : nullptr;
    while (current && current->presentedViewController())
        current = current->presentedViewController();
    // Only the last presented controller is unwrapped; a navigation controller with no top
    // controller is returned as it is.
    if (auto *navigation = qobject_cast<platform::NavigationController *>(current)) {
        if (platform::ViewController *top = navigation->topViewController())
            current = top;
    }
    return current;
}

// Does nothing unless m_longClickSaveImgAble is set.
void PHomeViewController::longPressed(const QPointF &location)
{
    if (!m_longClickSaveImgAble)
        return;
    // The point is written with six decimals: (12.5, 300) becomes
    // "document.elementFromPoint(12.500000, 300.000000).src".
    const QString script = QStringLiteral("document.elementFromPoint(%1, %2).src")
                               .arg(location.x(), 0, 'f', 6)
                               .arg(location.y(), 0, 'f', 6);
    QPointer<PHomeViewController> weakSelf(this);
    webView()->evaluateJavaScript(script, [weakSelf](const QVariant &value) {
        // Non-string answers are ignored, such as an element with no src, and so are empty
        // strings; no sheet appears for them.
        if (!weakSelf || value.typeId() != QMetaType::QString || value.toString().isEmpty())
            return;
        const QString source = value.toString();
        auto *sheet = new platform::AlertController(QString(), QString(), platform::AlertController::Style::ActionSheet);
        sheet->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, {}});
        sheet->addAction({QStringLiteral("保存图片"), platform::AlertAction::Style::Default, [weakSelf, source] {
                              if (weakSelf)
                                  weakSelf->saveImageToDiskWithUrl(source);
                          }});
        // The sheet is presented from this controller itself, not from getCurrentVC.
        weakSelf->present(sheet, true);
    });
}

// Only web and data: images are taken, at most 20 MB, and only raster pictures that decode are
// written, encoded anew by the album under a name of its own making.
void PHomeViewController::saveImageToDiskWithUrl(const QString &address)
{
    // The decoded bytes are produced on a global queue and passed to the second function with
    // `this` as its context; nothing is saved when decoding fails.
    if (platform::DataAddress::isDataAddress(address)) {
        // Tens of megabytes of text to decode: not on the main thread.
        platform::GlobalQueue::asyncThen(
            this,
            [address] {
                QString why;
                // When the data cannot be turned into bytes within the limit, the reason left in
                // `why` is logged.
                const std::optional<QByteArray> bytes = platform::DataAddress::bytes(address, kImageSizeLimit, &why);
                if (!bytes)
                    platform::log(QStringLiteral("Web home: the image was not saved: %1").arg(why));
                return bytes;
            },
            [this](const std::optional<QByteArray> &bytes) {
                if (bytes)
                    platform::PhotoAlbum::saveImageData(*bytes, this);
            });
        return;
    }
    // Anything that is not a data: address must be an http or https address with a host, or it is
    // dropped with a log line.
    const QUrl url(address);
    if (!isWebAddress(url)) {
        platform::log(QStringLiteral("Web home: not saving an image that is not an http, https or data address"));
        return;
    }
    // The client is parented to the controller. The body cap and the timeout bound how much data
    // and time a download can take.
    auto *client = new platform::HttpClient(this);
    client->setTimeoutInterval(kImageTimeoutSeconds);
    client->setMaximumBodySize(kImageSizeLimit);
    client->GET(url.toString(), {}, [this, client](const platform::HttpResponse &response, const platform::HttpError &error) {
        // Deletion is scheduled first, so the client is freed on both the error path and the
        // success path.
        client->deleteLater();
        if (error.isError()) {
            platform::log(QStringLiteral("Web home: the image was not saved: %1").arg(error.description));
            return;
        }
        // Decoding and encoding a large picture takes seconds: the album does it off the main thread.
        platform::PhotoAlbum::saveImageData(response.body, this);
    });
}
