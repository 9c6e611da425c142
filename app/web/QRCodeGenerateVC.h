#pragma once

#include "platform/ui/ViewController.h"

// Three QR codes of one sample address: plain, with the logo in its centre, and in colours.
class QRCodeGenerateVC : public platform::ViewController
{
    Q_OBJECT
public:
    explicit QRCodeGenerateVC(QObject *parent = nullptr);
    ~QRCodeGenerateVC() override;

    // The address the codes carry.
    static QString sampleAddress();

    void viewDidLoad() override;
    void setupGenerateQRCode();
    void setupGenerate_Icon_QRCode();
    void setupGenerate_Color_QRCode();

private:
    void addCode(double y, const QImage &code);
};
