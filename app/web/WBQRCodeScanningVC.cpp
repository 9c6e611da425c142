#include "app/web/WBQRCodeScanningVC.h"

#include "app/web/ScanScreenParts.h"
#include "app/web/ScanSuccessJumpVC.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/Log.h"
#include "platform/kits/ScanManager.h"
#include "platform/kits/ScanningView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

WBQRCodeScanningVC::WBQRCodeScanningVC(QObject *parent)
    : ViewController(parent)
{
}

WBQRCodeScanningVC::~WBQRCodeScanningVC()
{
    platform::log(QStringLiteral("WBQRCodeScanningVC - dealloc"));
    removeScanningView();
    ScanScreenParts::releaseManagers(this, this);
}

void WBQRCodeScanningVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor());
    view()->addSubview(scanningView());
    setupNavigationBar();
    setupQRCodeScanning();
    view()->addSubview(promptLabel());
}

void WBQRCodeScanningVC::setupNavigationBar()
{
    navigationItem()->setTitle(QStringLiteral("扫一扫"));
    auto *album = new platform::BarButtonItem(QStringLiteral("相册"), platform::BarButtonItem::Style::Done);
    album->setAction([this] { rightBarButtonItenAction(); });
    navigationItem()->setRightBarButtonItem(album);
}

platform::ScanningView *WBQRCodeScanningVC::scanningView()
{
    if (!m_scanningView) {
        m_scanningView = new platform::ScanningView(QRectF(QPointF(0, 0), view()->bounds().size()));
        m_scanningView->setScanningAnimationStyle(platform::ScanningView::AnimationStyle::Grid);
        m_scanningView->setCornerColor(QColor(255, 165, 0));
    }
    return m_scanningView;
}

void WBQRCodeScanningVC::removeScanningView()
{
    ScanScreenParts::removeScanningView(m_scanningView);
}

// No torch on this screen: brightness reports are off.
void WBQRCodeScanningVC::setupQRCodeScanning()
{
    m_manager = ScanScreenParts::setUpScanManager(this, this);
    m_manager->cancelSampleBufferDelegate();
}

platform::Label *WBQRCodeScanningVC::promptLabel()
{
    if (!m_promptLabel)
        m_promptLabel = ScanScreenParts::promptLabel(view()->bounds().width(), view()->bounds().height());
    return m_promptLabel;
}

void WBQRCodeScanningVC::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    scanningView()->addTimer();
    if (m_manager)
        m_manager->startRunning();
}

void WBQRCodeScanningVC::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (m_scanningView)
        m_scanningView->removeTimer();
}

void WBQRCodeScanningVC::rightBarButtonItenAction()
{
    ScanScreenParts::openAlbum(this, this, m_scanningView);
}

void WBQRCodeScanningVC::albumManagerDidCancelPicking(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::putBackScanningView(view(), scanningView());
}

void WBQRCodeScanningVC::albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result)
{
    Q_UNUSED(manager);
    showResult(result);
}

void WBQRCodeScanningVC::albumManagerDidFindNoQRCode(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::logNoCodeInPicture();
}

void WBQRCodeScanningVC::scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                                             const QList<platform::MetadataObject> &objects)
{
    if (!ScanScreenParts::logFoundCodes(objects))
        return;
    manager->playSoundName(WCQRCodeScanningVC::ScanSoundName);
    manager->stopRunning();
    showResult(objects.first().stringValue);
}

// A camera result is sorted like an album result, so that a scanned bar code is shown.
void WBQRCodeScanningVC::showResult(const QString &text)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation) {
        platform::log(QStringLiteral("Scanner: no navigation stack to show the scan result in"));
        return;
    }
    navigation->pushViewController(ScanSuccessJumpVC::forScannedText(text, 0), true);
}
