/*
 * Helpers shared by the scanner screens: they build the prompt label, attach a screen to the
 * shared scan and album managers, log what was found, keep the scanning view in place over the
 * camera picture, and sort scanned text. The managers are process-wide singletons, so a screen
 * installs itself as their delegate when it starts. releaseManagers lets go only while that screen
 * is still the delegate, so a later screen that has taken a manager over keeps it.
 */
#include "app/web/ScanScreenParts.h"

#include "platform/foundation/Log.h"
#include "platform/kits/album/AlbumManager.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace ScanScreenParts {

platform::Label *promptLabel(double width, double height)
{
    // The label's top sits at 73% of the view height, for example 0.73 × 800 = 584 for an
    // 800-point view; it spans the full width and is 25 points tall.
    auto *label = new platform::Label(QRectF(0, 0.73 * height, width, 25));
    label->setBackgroundColor(QColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::boldSystemFont(13));
    label->setTextColor(QColor::fromRgbF(1, 1, 1, 0.6));
    label->setText(QStringLiteral("将二维码/条码放入框内, 即可自动扫描"));
    return label;
}

platform::ScanManager *setUpScanManager(platform::ViewController *screen, platform::ScanManagerDelegate *delegate)
{
    platform::ScanManager *manager = platform::ScanManager::shared();
    manager->setupSessionPreset(platform::ScanManager::SessionPreset1920x1080,
                                {platform::CodeType::QR, platform::CodeType::EAN13, platform::CodeType::EAN8,
                                 platform::CodeType::Code128},
                                screen);
    manager->setDelegate(delegate);
    return manager;
}

bool logFoundCodes(const QList<platform::MetadataObject> &objects)
{
    QStringList described;
    for (const platform::MetadataObject &object : objects)
        described.append(QStringLiteral("%1: %2").arg(platform::codeTypeName(object.type), object.stringValue));
    platform::log(QStringLiteral("metadataObjects - - (%1)").arg(described.join(QStringLiteral(", "))));
    // The list line is written even when it is empty, so an empty scan leaves both lines in the
    // log.
    if (objects.isEmpty())
        platform::log(QStringLiteral("暂未识别出扫描的二维码"));
    return !objects.isEmpty();
}

void openAlbum(platform::ViewController *screen, platform::AlbumManagerDelegate *delegate,
               platform::ScanningView *scanningView)
{
    platform::AlbumManager *album = platform::AlbumManager::shared();
    album->readQRCodeFromAlbum(screen);
    album->setDelegate(delegate);
    // The scan line's timer is removed only when photo access is granted and a scanning view was
    // given; otherwise it keeps running.
    if (album->isPHAuthorization() && scanningView)
        scanningView->removeTimer();
}

void putBackScanningView(platform::View *view, platform::ScanningView *scanningView)
{
    // A view that is already attached is left alone, so a second call never inserts it twice.
    if (scanningView->superview())
        return;
    platform::ImageView *preview = platform::ScanManager::shared()->previewView();
    // Index 1 is used when the camera preview is a direct subview of this view; otherwise the
    // scanning view goes to the bottom at index 0.
    view->insertSubview(scanningView, preview && preview->superview() == view ? 1 : 0);
}

void logNoCodeInPicture()
{
    platform::log(QStringLiteral("暂未识别出二维码"));
}

void removeScanningView(platform::ScanningView *scanningView)
{
    if (!scanningView)
        return;
    scanningView->removeTimer();
    scanningView->removeFromSuperview();
    // The view is deleted here, so callers must drop their pointer afterwards; a null pointer does
    // nothing.
    delete scanningView;
}

bool isAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http"));
}

void releaseManagers(platform::ScanManagerDelegate *scanDelegate, platform::AlbumManagerDelegate *albumDelegate)
{
    platform::ScanManager *manager = platform::ScanManager::shared();
    // A manager is released only while this screen's delegate is still installed, so another
    // screen that took it over keeps its camera or album read.
    if (manager->delegate() == scanDelegate) {
        manager->setDelegate(nullptr);
        manager->stopRunning();
        manager->videoPreviewLayerRemoveFromSuperlayer();
    }
    platform::AlbumManager *album = platform::AlbumManager::shared();
    if (album->delegate() == albumDelegate) {
        album->setDelegate(nullptr);
        album->cancelReading();
    }
}

} // namespace ScanScreenParts
