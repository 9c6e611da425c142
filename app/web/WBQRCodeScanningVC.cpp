/*
 * Adapts the shared scanning screen to a navigation stack. It adds an album bar item and a
 * full-size grid scanning view, turns off sample-buffer reports after the base setup, and starts
 * the camera on every appearance. Codes from the camera and from a picture both go through
 * showResult, which pushes the page built by ScanSuccessJumpVC::forScannedText.
 */
#include "app/web/WBQRCodeScanningVC.h"

#include "app/web/ScanScreenParts.h"
#include "app/web/ScanSuccessJumpVC.h"
#include "platform/foundation/Log.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SystemColors.h"

WBQRCodeScanningVC::WBQRCodeScanningVC(QObject *parent)
    : QRCodeScanningScreen(parent)
{
}

WBQRCodeScanningVC::~WBQRCodeScanningVC()
{
    platform::log(QStringLiteral("WBQRCodeScanningVC - dealloc"));
}

void WBQRCodeScanningVC::setupNavigationBar()
{
    navigationItem()->setTitle(QStringLiteral("扫一扫"));
    auto *album = new platform::BarButtonItem(QStringLiteral("相册"), platform::BarButtonItem::Style::Done);
    album->setAction([this] { rightBarButtonItenAction(); });
    navigationItem()->setRightBarButtonItem(album);
}

platform::ScanningView *WBQRCodeScanningVC::makeScanningView()
{
    auto *scanning = new platform::ScanningView(QRectF(QPointF(0, 0), view()->bounds().size()));
    scanning->setScanningAnimationStyle(platform::ScanningView::AnimationStyle::Grid);
    scanning->setCornerColor(platform::kOrangeColor);
    return scanning;
}

// No torch on this screen: brightness reports are off.
void WBQRCodeScanningVC::setupQRCodeScanning()
{
    QRCodeScanningScreen::setupQRCodeScanning();
    // Kept after the base call, so the cancellation is the last thing done to the sample-buffer
    // delegate on this screen.
    m_manager->cancelSampleBufferDelegate();
}

void WBQRCodeScanningVC::viewDidAppear(bool animated)
{
    QRCodeScanningScreen::viewDidAppear(animated);
    if (m_manager)
        m_manager->startRunning();
}

void WBQRCodeScanningVC::cameraReadCode(platform::ScanManager *manager, const QString &text)
{
    // Stopped first, so that the camera does not read and push further codes while the result page
    // is opening.
    manager->stopRunning();
    showResult(text);
}

void WBQRCodeScanningVC::pictureReadCode(const QString &text)
{
    showResult(text);
}

// A camera result is sorted like an album result, so that a scanned bar code is shown.
void WBQRCodeScanningVC::showResult(const QString &text)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation) {
        platform::log(QStringLiteral("Scanner: no navigation stack to show the scan result in"));
        return;
    }
    // comeFrom 0 makes the result page's back button pop only itself, which brings the user back
    // to this scanner.
    navigation->pushViewController(ScanSuccessJumpVC::forScannedText(text, 0), true);
}
