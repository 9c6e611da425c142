#include "app/web/WBQRCodeScanningVC.h"

#include "app/web/ScanScreenParts.h"
#include "app/web/ScanSuccessJumpVC.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/Log.h"
#include "platform/kits/AlbumManager.h"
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
    if (!m_scanningView)
        return;
    m_scanningView->removeTimer();
    m_scanningView->removeFromSuperview();
    delete m_scanningView.data();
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
    platform::AlbumManager *album = platform::AlbumManager::shared();
    album->readQRCodeFromAlbum(this);
    album->setDelegate(this);
    if (album->isPHAuthorization() && m_scanningView)
        m_scanningView->removeTimer();
}

void WBQRCodeScanningVC::albumManagerDidCancelPicking(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    if (!scanningView()->superview())
        view()->insertSubview(scanningView(), m_manager && m_manager->previewView() ? 1 : 0);
}

void WBQRCodeScanningVC::albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result)
{
    Q_UNUSED(manager);
    showResult(result);
}

void WBQRCodeScanningVC::albumManagerDidFindNoQRCode(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    platform::log(QStringLiteral("暂未识别出二维码"));
}

void WBQRCodeScanningVC::scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                                             const QList<platform::MetadataObject> &objects)
{
    ScanScreenParts::logFoundCodes(objects);
    if (objects.isEmpty()) {
        platform::log(QStringLiteral("暂未识别出扫描的二维码"));
        return;
    }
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
