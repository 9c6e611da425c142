#pragma once

#include "app/web/QRCodeScanningScreen.h"

#include <QPointer>
#include <functional>

namespace platform {
class Button;
class View;
}

// The camera screen that reads one QR or bar code and hands its text to whoever opened it:
// the camera picture under the scanning frame, a back and an album button, a prompt line, a dark
// band at the bottom and, while the picture is dark, a torch button. It dismisses itself after
// the first code read (from the camera or from a picture of the album).
class WCQRCodeScanningVC : public QRCodeScanningScreen
{
    Q_OBJECT
public:
    using SuccessBlock = std::function<void(const QString &text)>;

    explicit WCQRCodeScanningVC(QObject *parent = nullptr);
    ~WCQRCodeScanningVC() override;

    // Made on first call.
    platform::Button *flashlightBtn();
    platform::View *bottomView();
    bool isSelectedFlashlightBtn() const { return m_isSelectedFlashlightBtn; }
    SuccessBlock scanQrSuccessBlock() const { return m_scanQrSuccessBlock; }
    void setScanQrSuccessBlock(SuccessBlock block) { m_scanQrSuccessBlock = std::move(block); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupNavigationBar() override;
    // The back button: the screen closes and the opener hears nothing.
    void close();
    void flashlightBtn_action(platform::Button *button);
    // The torch off and its button gone, 0.2 s later.
    void removeFlashlightBtn();

    // platform::ScanManagerDelegate
    void scanManagerBrightnessValue(platform::ScanManager *manager, double brightness) override;

protected:
    platform::ScanningView *makeScanningView() override;
    void cameraReadCode(platform::ScanManager *manager, const QString &text) override;
    // A code read from a picture reaches the opener as a camera result does.
    void pictureReadCode(const QString &text) override;

private:
    void handOver(const QString &text);

    QPointer<platform::Button> m_flashlightBtn;
    QPointer<platform::View> m_bottomView;
    bool m_isSelectedFlashlightBtn = false;
    bool m_handedOver = false;
    SuccessBlock m_scanQrSuccessBlock;
};
