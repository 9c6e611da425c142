#pragma once

#include "platform/kits/AlbumManagerDelegate.h"
#include "platform/kits/ScanManagerDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <functional>

namespace platform {
class Button;
class Label;
class ScanManager;
class ScanningView;
class View;
}

// The camera screen that reads one QR or bar code and hands its text to whoever opened it:
// the camera picture under the scanning frame, a back and an album button, a prompt line, a dark
// band at the bottom and, while the picture is dark, a torch button. It dismisses itself after
// the first code read (from the camera or from a picture of the album).
class WCQRCodeScanningVC : public platform::ViewController,
                           public platform::ScanManagerDelegate,
                           public platform::AlbumManagerDelegate
{
    Q_OBJECT
public:
    using SuccessBlock = std::function<void(const QString &text)>;

    static inline const QString ScanSoundName = QStringLiteral("scan.bundle/sound.caf");

    explicit WCQRCodeScanningVC(QObject *parent = nullptr);
    ~WCQRCodeScanningVC() override;

    platform::ScanManager *manager() const { return m_manager; }
    // Made on first call.
    platform::ScanningView *scanningView();
    platform::Button *flashlightBtn();
    platform::Label *promptLabel();
    platform::View *bottomView();
    bool isSelectedFlashlightBtn() const { return m_isSelectedFlashlightBtn; }
    SuccessBlock scanQrSuccessBlock() const { return m_scanQrSuccessBlock; }
    void setScanQrSuccessBlock(SuccessBlock block) { m_scanQrSuccessBlock = std::move(block); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupNavigationBar();
    void setupQRCodeScanning();
    // The back button: the screen closes and the opener hears nothing.
    void close();
    // The album button.
    void rightBarButtonItenAction();
    void flashlightBtn_action(platform::Button *button);
    // The torch off and its button gone, 0.2 s later.
    void removeFlashlightBtn();
    void removeScanningView();

    // platform::ScanManagerDelegate
    void scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                             const QList<platform::MetadataObject> &objects) override;
    void scanManagerBrightnessValue(platform::ScanManager *manager, double brightness) override;
    // platform::AlbumManagerDelegate
    void albumManagerDidCancelPicking(platform::AlbumManager *manager) override;
    void albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result) override;
    void albumManagerDidFindNoQRCode(platform::AlbumManager *manager) override;

private:
    void handOver(const QString &text);

    platform::ScanManager *m_manager = nullptr;
    QPointer<platform::ScanningView> m_scanningView;
    QPointer<platform::Button> m_flashlightBtn;
    QPointer<platform::Label> m_promptLabel;
    QPointer<platform::View> m_bottomView;
    bool m_isSelectedFlashlightBtn = false;
    bool m_handedOver = false;
    SuccessBlock m_scanQrSuccessBlock;
};
