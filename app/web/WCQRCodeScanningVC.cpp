#include "app/web/WCQRCodeScanningVC.h"

#include "app/web/ScanScreenParts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/ScanManager.h"
#include "platform/kits/ScanningView.h"
#include "platform/kits/Torch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

using platform::Button;

WCQRCodeScanningVC::WCQRCodeScanningVC(QObject *parent)
    : ViewController(parent)
{
}

WCQRCodeScanningVC::~WCQRCodeScanningVC()
{
    platform::log(QStringLiteral("WCQRCodeScanningVC - dealloc"));
    removeScanningView();
    ScanScreenParts::releaseManagers(this, this);
    if (m_isSelectedFlashlightBtn)
        platform::Torch::turnOff();
}

void WCQRCodeScanningVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor());
    view()->addSubview(scanningView());
    setupNavigationBar();
    setupQRCodeScanning();
    view()->addSubview(promptLabel());
    view()->addSubview(bottomView());
}

platform::ScanningView *WCQRCodeScanningVC::scanningView()
{
    if (!m_scanningView) {
        const QRectF bounds = view()->bounds();
        m_scanningView = new platform::ScanningView(QRectF(0, 0, bounds.width(), 0.9 * bounds.height()));
    }
    return m_scanningView;
}

void WCQRCodeScanningVC::setupNavigationBar()
{
    const double width = view()->bounds().width();
    auto *back = new Button(Button::Type::Custom, QRectF(5, 25, 30, 30));
    back->setBackgroundColor(QColor());
    back->setImage(platform::Image::named(QStringLiteral("icon_back_btn_normal.png")));
    view()->addSubview(back);
    back->addAction([this] { close(); });

    auto *album = new Button(Button::Type::Custom, QRectF(width - 70, 25, 50, 30));
    album->setBackgroundColor(QColor());
    album->setTitle(QStringLiteral("相册"));
    album->setTitleColor(Qt::white);
    view()->addSubview(album);
    album->addAction([this] { rightBarButtonItenAction(); });
}

void WCQRCodeScanningVC::setupQRCodeScanning()
{
    m_manager = ScanScreenParts::setUpScanManager(this, this);
}

platform::Label *WCQRCodeScanningVC::promptLabel()
{
    if (!m_promptLabel)
        m_promptLabel = ScanScreenParts::promptLabel(view()->bounds().width(), view()->bounds().height());
    return m_promptLabel;
}

platform::View *WCQRCodeScanningVC::bottomView()
{
    if (!m_bottomView) {
        const QRectF bounds = view()->bounds();
        const double top = scanningView()->frame().bottom();
        m_bottomView = new platform::View(QRectF(0, top, bounds.width(), bounds.height() - top));
        m_bottomView->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5));
    }
    return m_bottomView;
}

Button *WCQRCodeScanningVC::flashlightBtn()
{
    if (!m_flashlightBtn) {
        const QRectF bounds = view()->bounds();
        m_flashlightBtn = new Button(Button::Type::Custom, QRectF((bounds.width() - 30) * 0.5, 0.55 * bounds.height(), 30, 30));
        m_flashlightBtn->setBackgroundImage(platform::Image::named(QStringLiteral("scan_flashlight_open")), platform::Control::Normal);
        m_flashlightBtn->setBackgroundImage(platform::Image::named(QStringLiteral("scan_flashlight_close")), platform::Control::Selected);
        Button *button = m_flashlightBtn;
        m_flashlightBtn->addAction([this, button] { flashlightBtn_action(button); });
    }
    return m_flashlightBtn;
}

void WCQRCodeScanningVC::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    scanningView()->addTimer();
    if (m_manager)
        m_manager->resetSampleBufferDelegate();
}

void WCQRCodeScanningVC::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (m_scanningView)
        m_scanningView->removeTimer();
    removeFlashlightBtn();
    if (m_manager)
        m_manager->cancelSampleBufferDelegate();
}

void WCQRCodeScanningVC::close()
{
    dismiss(true);
}

void WCQRCodeScanningVC::rightBarButtonItenAction()
{
    ScanScreenParts::openAlbum(this, this, m_scanningView);
}

void WCQRCodeScanningVC::flashlightBtn_action(Button *button)
{
    if (button->isSelected()) {
        removeFlashlightBtn();
        return;
    }
    platform::Torch::turnOn();
    m_isSelectedFlashlightBtn = true;
    button->setSelected(true);
}

void WCQRCodeScanningVC::removeFlashlightBtn()
{
    platform::MainQueue::after(0.2, this, [this] {
        platform::Torch::turnOff();
        m_isSelectedFlashlightBtn = false;
        if (m_flashlightBtn) {
            m_flashlightBtn->setSelected(false);
            m_flashlightBtn->removeFromSuperview();
        }
    });
}

void WCQRCodeScanningVC::removeScanningView()
{
    ScanScreenParts::removeScanningView(m_scanningView);
}

void WCQRCodeScanningVC::scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                                             const QList<platform::MetadataObject> &objects)
{
    if (!ScanScreenParts::logFoundCodes(objects))
        return;
    manager->playSoundName(ScanSoundName);
    handOver(objects.first().stringValue);
}

void WCQRCodeScanningVC::scanManagerBrightnessValue(platform::ScanManager *manager, double brightness)
{
    Q_UNUSED(manager);
    if (brightness < -1)
        view()->addSubview(flashlightBtn());
    else if (!m_isSelectedFlashlightBtn)
        removeFlashlightBtn();
}

void WCQRCodeScanningVC::albumManagerDidCancelPicking(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::putBackScanningView(view(), scanningView());
}

// A code read from a picture reaches the opener as a camera result does.
void WCQRCodeScanningVC::albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result)
{
    Q_UNUSED(manager);
    handOver(result);
}

void WCQRCodeScanningVC::albumManagerDidFindNoQRCode(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::logNoCodeInPicture();
}

// The camera stops, the screen closes, then the opener gets the text (once).
void WCQRCodeScanningVC::handOver(const QString &text)
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    if (m_manager) {
        m_manager->stopRunning();
        m_manager->videoPreviewLayerRemoveFromSuperlayer();
    }
    const SuccessBlock block = m_scanQrSuccessBlock;
    dismiss(true);
    if (block)
        block(text);
}
