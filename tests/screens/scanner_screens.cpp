// Screens of the code scanner: the scanner as the web home opens it (on these machines without
// a camera picture), the web home's no-camera road, the second scanner in its navigation stack,
// the scan result page with a bar code and the code generation page, whose codes read back.
#include "ScreenPortal.h"
#include "support/Wait.h"

#include "app/session/LoginModel.h"
#include "app/web/PHomeViewController.h"
#include "app/web/QRCodeGenerateVC.h"
#include "app/web/ScanSuccessJumpVC.h"
#include "app/web/WBQRCodeScanningVC.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/scanning/CaptureDevice.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Lets presentations and the scan line move to where a still picture shows them.
void settle()
{
    Clock::advance(1);
}

const bool g_scanner = ScreenRegistry::add(QStringLiteral("scanner"), [](Window *window) {
    auto *root = new ViewController(window);
    window->setRootViewController(root);
    root->present(new WCQRCodeScanningVC, false);
    settle();
});

const bool g_noCamera = ScreenRegistry::add(QStringLiteral("scanner-no-camera"), [](Window *window) {
    PHomeViewController *home = signedInWebHome(window, localPortal(window));
    EXPECT_TRUE(testsupport::waitUntil(
        [home] { return !home->webView()->title().isEmpty() && !home->webView()->isLoading(); }, 30000))
        << "the web home never loaded";
    CaptureDevice::setVideoDevicePresence(false);
    home->scanQrCode();
    CaptureDevice::setVideoDevicePresence(std::nullopt);
    settle();
});

const bool g_secondScanner = ScreenRegistry::add(QStringLiteral("scanner-second"), [](Window *window) {
    auto *navigation = new NavigationController(new WBQRCodeScanningVC, window);
    window->setRootViewController(navigation);
    settle();
});

const bool g_scanResult = ScreenRegistry::add(QStringLiteral("scan-result"), [](Window *window) {
    auto *navigation = new NavigationController(new ViewController, window);
    window->setRootViewController(navigation);
    navigation->pushViewController(ScanSuccessJumpVC::forScannedText(QStringLiteral("6901234567892"), 0), false);
    settle();
});

const bool g_codeGeneration = ScreenRegistry::add(QStringLiteral("qr-code-generation"), [](Window *window) {
    window->setRootViewController(new QRCodeGenerateVC(window));
    settle();
});

TEST(ScannerScreens, TheCodeGenerationScreenReadsBackToTheSampleAddress)
{
    const QImage screen = ScreenRegistry::render(QStringLiteral("qr-code-generation"));
    const QList<MetadataObject> codes = CodeReader::read(screen, {CodeType::QR});
    ASSERT_FALSE(codes.isEmpty());
    for (const MetadataObject &code : codes)
        EXPECT_EQ(code.stringValue, QRCodeGenerateVC::sampleAddress());
}

} // namespace
