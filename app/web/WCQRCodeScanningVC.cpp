/*
 * A scanner screen that dismisses itself after the first code read. It builds its own back and
 * album buttons, a scanning view over the top 90% of the screen and a translucent band below it. A
 * torch button is shown or removed as brightness reports arrive, and those reports are on only
 * while the screen is visible. Codes from the camera and from the album both reach handOver.
 * handOver lets only the first code through: it stops the camera, dismisses the screen, then calls
 * the success block.
 */
#include "app/web/WCQRCodeScanningVC.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/kits/scanning/Torch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using platform::Button;

WCQRCodeScanningVC::WCQRCodeScanningVC(QObject *parent)
    : QRCodeScanningScreen(parent)
{
}

WCQRCodeScanningVC::~WCQRCodeScanningVC()
{
    platform::log(QStringLiteral("WCQRCodeScanningVC - dealloc"));
    // The flag is still set if the torch was left on, or if a delayed removeFlashlightBtn had not
    // yet run, so the torch is switched off here.
    if (m_isSelectedFlashlightBtn)
        platform::Torch::turnOff();
}

void WCQRCodeScanningVC::viewDidLoad()
{
    QRCodeScanningScreen::viewDidLoad();
    // Added after the base viewDidLoad because bottomView positions itself below the bottom edge
    // of scanningView()'s frame.
    view()->addSubview(bottomView());
}

platform::ScanningView *WCQRCodeScanningVC::makeScanningView()
{
    const QRectF bounds = view()->bounds();
    // bottomView fills the remaining 10%. An 800-point-high view, for example, gets a 720-point
    // scan area and an 80-point band.
    return new platform::ScanningView(QRectF(0, 0, bounds.width(), 0.9 * bounds.height()));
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
        // Centred horizontally at 55% of the height. In a 375 × 800 view, the 30-point square sits
        // at (172.5, 440).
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
    QRCodeScanningScreen::viewDidAppear(animated);
    if (m_manager)
        m_manager->resetSampleBufferDelegate();
}

void WCQRCodeScanningVC::viewWillDisappear(bool animated)
{
    QRCodeScanningScreen::viewWillDisappear(animated);
    // Leaving the screen switches the torch off and removes its button 0.2 s later, whatever the
    // flag says.
    removeFlashlightBtn();
    if (m_manager)
        m_manager->cancelSampleBufferDelegate();
}

void WCQRCodeScanningVC::close()
{
    dismiss(true);
}

void WCQRCodeScanningVC::flashlightBtn_action(Button *button)
{
    // A tap on a lit torch goes through the delayed removal, so the button disappears along with
    // the light.
    if (button->isSelected()) {
        removeFlashlightBtn();
        return;
    }
    platform::Torch::turnOn();
    m_isSelectedFlashlightBtn = true;
    // The flag keeps the button in place once the torch brightens the picture, because
    // scanManagerBrightnessValue removes it only while the flag is false.
    button->setSelected(true);
}

void WCQRCodeScanningVC::removeFlashlightBtn()
{
    // The work runs 0.2 s later on the main queue, with this object as its context.
    // m_flashlightBtn is a QPointer, so a button that has already been destroyed is skipped.
    platform::MainQueue::after(0.2, this, [this] {
        platform::Torch::turnOff();
        m_isSelectedFlashlightBtn = false;
        if (m_flashlightBtn) {
            m_flashlightBtn->setSelected(false);
            m_flashlightBtn->removeFromSuperview();
        }
    });
}

void WCQRCodeScanningVC::cameraReadCode(platform::ScanManager *manager, const QString &text)
{
    Q_UNUSED(manager);
    handOver(text);
}

void WCQRCodeScanningVC::scanManagerBrightnessValue(platform::ScanManager *manager, double brightness)
{
    Q_UNUSED(manager);
    // A reading below -1 counts as dark and adds the one button that flashlightBtn made. For
    // example, -1.5 shows the button, while -0.5 with the torch off removes it.
    if (brightness < -1)
        view()->addSubview(flashlightBtn());
    else if (!m_isSelectedFlashlightBtn)
        removeFlashlightBtn();
}

void WCQRCodeScanningVC::pictureReadCode(const QString &text)
{
    handOver(text);
}

// The camera stops, the screen closes, then the opener gets the text (once).
void WCQRCodeScanningVC::handOver(const QString &text)
{
    // The camera is not stopped in cameraReadCode, so it may report again before the dismissal,
    // and a picture may report as well; the flag lets only the first text through.
    if (m_handedOver)
        return;
    m_handedOver = true;
    if (m_manager) {
        m_manager->stopRunning();
        m_manager->videoPreviewLayerRemoveFromSuperlayer();
    }
    // The block is copied out before dismiss, so the call afterwards does not depend on the
    // screen's members.
    const SuccessBlock block = m_scanQrSuccessBlock;
    dismiss(true);
    if (block)
        block(text);
}
