#pragma once

#include "platform/kits/AlbumManagerDelegate.h"
#include "platform/kits/ScanManagerDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace platform {
class Label;
class ScanManager;
class ScanningView;
}

// A scanner screen for a navigation stack: the camera picture under a full-screen grid
// scanning frame, "相册" as its right bar item, no torch. Every code read, from the camera or
// a picture, opens the scan result page on the stack.
class WBQRCodeScanningVC : public platform::ViewController,
                           public platform::ScanManagerDelegate,
                           public platform::AlbumManagerDelegate
{
    Q_OBJECT
public:
    explicit WBQRCodeScanningVC(QObject *parent = nullptr);
    ~WBQRCodeScanningVC() override;

    platform::ScanManager *manager() const { return m_manager; }
    // Made on first call.
    platform::ScanningView *scanningView();
    platform::Label *promptLabel();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupNavigationBar();
    void setupQRCodeScanning();
    void rightBarButtonItenAction();
    void removeScanningView();

    // platform::ScanManagerDelegate
    void scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                             const QList<platform::MetadataObject> &objects) override;
    // platform::AlbumManagerDelegate
    void albumManagerDidCancelPicking(platform::AlbumManager *manager) override;
    void albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result) override;
    void albumManagerDidFindNoQRCode(platform::AlbumManager *manager) override;

private:
    void showResult(const QString &text);

    platform::ScanManager *m_manager = nullptr;
    QPointer<platform::ScanningView> m_scanningView;
    QPointer<platform::Label> m_promptLabel;
};
