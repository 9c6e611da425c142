#pragma once

#include "platform/kits/album/AlbumManagerDelegate.h"
#include "platform/kits/scanning/ScanManagerDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace platform {
class Label;
class ScanManager;
class ScanningView;
}

// What both scanner screens do alike: the camera picture under a scanning frame and a prompt
// line, the shared scan manager set up for the screen, the scan line running while the screen
// shows, the album picked from and put away, and the text of the first code found handed to
// the screen (with the scan sound when it came from the camera).
class QRCodeScanningScreen : public platform::ViewController,
                             public platform::ScanManagerDelegate,
                             public platform::AlbumManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString ScanSoundName = QStringLiteral("scan.bundle/sound.caf");

    ~QRCodeScanningScreen() override;

    platform::ScanManager *manager() const { return m_manager; }
    // Made on first call.
    platform::ScanningView *scanningView();
    platform::Label *promptLabel();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void setupNavigationBar() = 0;
    virtual void setupQRCodeScanning();
    // The album button.
    void rightBarButtonItenAction();
    void removeScanningView();

    // platform::ScanManagerDelegate
    void scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                             const QList<platform::MetadataObject> &objects) override;
    // platform::AlbumManagerDelegate
    void albumManagerDidCancelPicking(platform::AlbumManager *manager) override;
    void albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result) override;
    void albumManagerDidFindNoQRCode(platform::AlbumManager *manager) override;

protected:
    explicit QRCodeScanningScreen(QObject *parent = nullptr);

    virtual platform::ScanningView *makeScanningView() = 0;
    // The text of a code read by the camera (after the scan sound) or from a picture.
    virtual void cameraReadCode(platform::ScanManager *manager, const QString &text) = 0;
    virtual void pictureReadCode(const QString &text) = 0;

    platform::ScanManager *m_manager = nullptr;

private:
    QPointer<platform::ScanningView> m_scanningView;
    QPointer<platform::Label> m_promptLabel;
};
