/*
 * Shows three 150-point QR codes of the configured download page address, centred across the view
 * at y 80, 240 and 400: a plain code, a code with the "logo" image, and a code in two colours.
 * viewDidLoad builds each of them once. Each setup method adds a new image view, so calling one
 * again stacks a duplicate on top of the first.
 */
#include "app/web/QRCodeGenerateVC.h"

#include "app/config/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/kits/scanning/QRCodeImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {
constexpr double kCodeSide = 150;
}

QRCodeGenerateVC::QRCodeGenerateVC(QObject *parent)
    : ViewController(parent)
{
}

QRCodeGenerateVC::~QRCodeGenerateVC()
{
    platform::log(QStringLiteral("QRCodeGenerateVC - dealloc"));
}

QString QRCodeGenerateVC::sampleAddress()
{
    return AppConfig::downloadPageURL();
}

void QRCodeGenerateVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor::fromRgbF(0.87, 0.87, 0.87));
    setupGenerateQRCode();
    setupGenerate_Icon_QRCode();
    setupGenerate_Color_QRCode();
}

void QRCodeGenerateVC::addCode(double y, const QImage &code)
{
    // Centred horizontally: on a view 375 wide, x is (375 - 150) / 2 = 112.5.
    auto *imageView = new platform::ImageView(QRectF((view()->bounds().width() - kCodeSide) / 2, y, kCodeSide, kCodeSide));
    imageView->setImage(code);
    view()->addSubview(imageView);
}

void QRCodeGenerateVC::setupGenerateQRCode()
{
    addCode(80, platform::QRCodeImage::generate(sampleAddress(), kCodeSide));
}

void QRCodeGenerateVC::setupGenerate_Icon_QRCode()
{
    addCode(240, platform::QRCodeImage::generateWithLogo(sampleAddress(), kCodeSide, platform::Image::named(QStringLiteral("logo")), 0.2));
}

void QRCodeGenerateVC::setupGenerate_Color_QRCode()
{
    addCode(400, platform::QRCodeImage::generateWithColors(sampleAddress(), kCodeSide, QColor::fromRgbF(1, 0, 0.8),
                                                           QColor::fromRgbF(0.3, 0.2, 0.4)));
}
