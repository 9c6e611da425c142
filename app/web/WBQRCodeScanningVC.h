#pragma once

#include "app/web/QRCodeScanningScreen.h"

// A scanner screen for a navigation stack: the camera picture under a full-screen grid
// scanning frame, "相册" as its right bar item, no torch. Every code read, from the camera or
// a picture, opens the scan result page on the stack.
class WBQRCodeScanningVC : public QRCodeScanningScreen
{
    Q_OBJECT
public:
    explicit WBQRCodeScanningVC(QObject *parent = nullptr);
    ~WBQRCodeScanningVC() override;

    void viewDidAppear(bool animated) override;

    void setupNavigationBar() override;
    void setupQRCodeScanning() override;

protected:
    platform::ScanningView *makeScanningView() override;
    void cameraReadCode(platform::ScanManager *manager, const QString &text) override;
    void pictureReadCode(const QString &text) override;

private:
    void showResult(const QString &text);
};
