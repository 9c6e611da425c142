// The scanner screens without the web engine: the torch button rules, one hand-over per scan,
// the back button, an album read dropped on closing, the second scanner's result page and the
// code generation page.
#include "app/web/QRCodeGenerateVC.h"
#include "app/web/ScanSuccessJumpVC.h"
#include "app/web/WBQRCodeScanningVC.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/album/AlbumManager.h"
#include "platform/kits/scanning/CodeReadWorker.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/kits/scanning/Torch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "support/CodePictures.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QPainter>
#include <future>
#include <gtest/gtest.h>

using platform::Clock;
using platform::Torch;

namespace {

// A presenter in a key window that shows the scanner and records what it hands over.
class ScannerScreenTest : public ::testing::Test
{
protected:
    // Each test starts with a WCQRCodeScanningVC presented over the root without animation. Every
    // text it hands over through its success block is appended to handed, so a test can count the
    // hand-overs. Clock::advance(0) runs only work already due, letting the presentation settle
    // without moving time on.
    void SetUp() override
    {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        scanner = new WCQRCodeScanningVC;
        scanner->setScanQrSuccessBlock([this](const QString &text) { handed.append(text); });
        root.present(scanner, false);
        Clock::advance(0);
    }

    void TearDown() override { window.setRootViewController(nullptr); }

    // The button counts as shown only while it is a direct subview of the scanner's view; once the
    // screen is gone the QPointer is null and this gives false.
    bool torchButtonShown() { return scanner && scanner->flashlightBtn()->superview() == scanner->view(); }

    platform::Window window;
    platform::ViewController root;
    // A QPointer, so tests can check with EXPECT_FALSE(scanner) that closing destroyed the screen.
    QPointer<WCQRCodeScanningVC> scanner;
    QStringList handed;
};

TEST_F(ScannerScreenTest, TheTorchButtonFollowsDarknessAndItsTaps)
{
    platform::ScanManager *manager = platform::ScanManager::shared();
    const QRectF bounds = scanner->view()->bounds();

    manager->processFrame(platform::Image::filled(Qt::black, QSizeF(64, 64)));
    ASSERT_TRUE(torchButtonShown()) << "a dark picture shows the button";
    // A dark frame adds a 30×30 button, centred across and with its top at 55% of the height. For
    // a 375×667 view that gives x = (375 − 30) × 0.5 = 172.5 and y = 0.55 × 667 = 366.85.
    EXPECT_EQ(scanner->flashlightBtn()->frame(), QRectF((bounds.width() - 30) * 0.5, 0.55 * bounds.height(), 30, 30));

    scanner->flashlightBtn()->tap();
    EXPECT_TRUE(Torch::isOn());
    EXPECT_TRUE(scanner->flashlightBtn()->isSelected());
    EXPECT_TRUE(scanner->isSelectedFlashlightBtn());

    manager->processFrame(platform::Image::filled(Qt::white, QSizeF(64, 64)));
    Clock::advance(1);
    EXPECT_TRUE(torchButtonShown()) << "a bright picture keeps the button while the torch is on";

    scanner->flashlightBtn()->tap();
    // Switching off is delayed by 0.2 s: the torch is still on 0.19 s after the tap and off by
    // 0.21 s, when the button also leaves and loses its selection.
    Clock::advance(0.19);
    EXPECT_TRUE(Torch::isOn()) << "the torch goes off 0.2 s later";
    Clock::advance(0.02);
    EXPECT_FALSE(Torch::isOn());
    EXPECT_FALSE(torchButtonShown());
    EXPECT_FALSE(scanner->flashlightBtn()->isSelected());

    // With the torch off, a dark frame brings the button back at once. A bright frame removes it
    // only about 0.2 s later: it is still there right away and gone after 0.21 s.
    manager->processFrame(platform::Image::filled(Qt::black, QSizeF(64, 64)));
    ASSERT_TRUE(torchButtonShown());
    manager->processFrame(platform::Image::filled(Qt::white, QSizeF(64, 64)));
    EXPECT_TRUE(torchButtonShown());
    Clock::advance(0.21);
    EXPECT_FALSE(torchButtonShown()) << "brightness with the torch off removes the button";
}

TEST_F(ScannerScreenTest, TwoCodesInOnePictureHandOverTheLargerOnce)
{
    // Two QR codes in one picture: a 200×200 "small" one at the left and qrPicture's "large" one
    // from x 450. The same picture is fed twice before the hand-over and once after, yet only
    // "large" may be handed over, and only once.
    const QImage two = testsupport::laidOut({900, 480}, {{{0, 0}, testsupport::codePicture(ZXing::BarcodeFormat::QRCode, "small", 200, 200)},
                                                         {{450, 0}, testsupport::qrPicture("large")}});
    platform::ScanManager::shared()->processFrame(two);
    platform::ScanManager::shared()->processFrame(two);
    // Advancing by zero inside the wait runs only work already due, so the loop does not push the
    // clock forward while the reader works.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        Clock::advance(0);
        return !handed.isEmpty();
    }));
    platform::ScanManager::shared()->processFrame(two);
    // A full second after the third frame gives any second hand-over time to arrive; the screen
    // must also have closed after its one result.
    Clock::advance(1);
    EXPECT_EQ(handed, QStringList{"large"});
    EXPECT_FALSE(scanner) << "the screen has closed";
}

// The album's picture is read on a worker; closing the screen meanwhile drops the read and tells
// the worker to stop.
TEST_F(ScannerScreenTest, ClosingDropsAnAlbumReadInProgress)
{
    const QString path = QDir(testsupport::currentHome()).absoluteFilePath("qr.png");
    ASSERT_TRUE(testsupport::qrPicture("from the album").save(path));
    // The picker stub at once hands the saved picture's path to the chosen callback, as if the
    // user had picked it.
    platform::AlbumManager::setPicker([path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
    // Shared by the test and the reader through a shared_ptr, so it stays alive for whichever side
    // finishes last. The reader blocks on released until the test fulfils release, then records
    // what stop() says.
    struct Held
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic_bool started = false;
        std::atomic_bool stopAsked = false;
    };
    auto held = std::make_shared<Held>();
    platform::AlbumManager::setReader([held](const QByteArray &file, const platform::CodeReader::StopCheck &stop) {
        held->started = true;
        held->released.wait();
        // stop() is asked only after the test lets the reader go, which is after the screen has
        // closed, so stopAsked being true shows that closing asked the worker to stop.
        held->stopAsked = stop();
        QString why;
        return platform::CodeReader::read(platform::CodeReader::pictureOf(file, &why));
    });
    scanner->rightBarButtonItenAction();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        Clock::advance(0);
        return bool(held->started);
    }));
    EXPECT_EQ(root.presentedViewController(), scanner.data()) << "the screen stays while the picture is read";

    // The reader is still blocked here, so the screen closes while a read is in progress. The
    // album must already report no read before the worker is released.
    scanner->close();
    Clock::advance(1);
    EXPECT_FALSE(scanner);
    EXPECT_FALSE(platform::AlbumManager::shared()->isReading());
    // After release, the test waits for every worker thread to end, then advances the clock so a
    // late result would have been delivered; handed must still be empty.
    held->release.set_value();
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::CodeReadWorker::runningThreads() == 0; }));
    Clock::advance(1);
    EXPECT_TRUE(held->stopAsked);
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(ScannerScreenTest, BackButtonAndAlbumCancelHandNothingOver)
{
    // The picker answers with a null path, as when the album is cancelled.
    platform::AlbumManager::setPicker([](QWidget *, std::function<void(const QString &)> chosen) { chosen(QString()); });
    // viewDidAppear is called directly because the scan line's animation starts there.
    scanner->viewDidAppear(false);
    EXPECT_TRUE(scanner->scanningView()->isAnimating());
    scanner->rightBarButtonItenAction();
    EXPECT_FALSE(scanner->scanningView()->isAnimating()) << "the scan line rests while the album is open";
    // Two zero advances run the work that the picker's answer queued; the scanning view must still
    // be in the screen afterwards.
    Clock::advance(0);
    Clock::advance(0);
    EXPECT_EQ(scanner->scanningView()->superview(), scanner->view());

    scanner->close();
    Clock::advance(1);
    EXPECT_FALSE(scanner);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(platform::ScanManager::shared()->isRunning()) << "the camera stops with the screen";
}

TEST(SecondScannerTest, ResultsOpenTheResultPageSortedByAddressOrCode)
{
    platform::Window window;
    window.makeKeyAndVisible();
    auto *scanner = new WBQRCodeScanningVC;
    platform::NavigationController navigation(scanner);
    window.setRootViewController(&navigation);
    Clock::advance(1);
    EXPECT_EQ(scanner->navigationItem()->title(), "扫一扫");
    EXPECT_EQ(scanner->scanningView()->scanningAnimationStyle(), platform::ScanningView::AnimationStyle::Grid);
    EXPECT_FALSE(platform::ScanManager::shared()->reportsBrightness()) << "no torch on this screen";

    // The corners are the platform's orange (red 1, green 0.5, blue 0), not CSS's #FFA500.
    platform::ScanningView *scanning = scanner->scanningView();
    EXPECT_EQ(scanning->cornerColor(), QColor::fromRgbF(1, 0.5, 0));
    const QImage shown = scanning->grab().toImage();
    const QRectF square = scanning->scanFrame();
    // A point 9 pt along and 1.5 pt down from the scan frame's top-left lies on a corner mark;
    // multiplying by devicePixelRatio turns it into pixels of the grab. Green 0.5 of 255 is 127.5,
    // so either rounding, 127 or 128, is accepted.
    const QPointF inCorner = QPointF(square.left() + 9, square.top() + 1.5) * shown.devicePixelRatio();
    const QColor corner = shown.pixelColor(int(inCorner.x()), int(inCorner.y()));
    EXPECT_EQ(corner.red(), 255);
    EXPECT_GE(corner.green(), 127);
    EXPECT_LE(corner.green(), 128);
    EXPECT_EQ(corner.blue(), 0);

    const QString pictures = QDir(testsupport::currentHome()).absoluteFilePath("ean.png");
    ASSERT_TRUE(testsupport::ean13Picture("4006381333931").save(pictures));
    platform::AlbumManager::setPicker([pictures](QWidget *, std::function<void(const QString &)> chosen) { chosen(pictures); });
    // The album path: the EAN-13 picture is read off the main thread, and the result page is
    // pushed on top of the scanner, which makes two controllers.
    scanner->rightBarButtonItenAction();
    // Only due work runs while the reader works: moving the clock on here would spend its budget
    // at the speed of this loop, not of the reader.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        Clock::advance(0);
        return navigation.viewControllers().size() == 2;
    }));
    auto *page = qobject_cast<ScanSuccessJumpVC *>(navigation.topViewController());
    ASSERT_TRUE(page);
    // This scanner marks its page with origin 0, and the page lists a bar code as label texts.
    EXPECT_EQ(page->comeFromVC(), 0u);
    EXPECT_EQ(page->jump_bar_code(), "4006381333931");
    QStringList texts;
    for (platform::Label *label : page->view()->findChildren<platform::Label *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("您扫描的条形码结果如下： "));
    EXPECT_TRUE(texts.contains("4006381333931"));
    page->left_BarButtonItemAction();
    Clock::advance(1);
    EXPECT_EQ(navigation.topViewController(), scanner);

    // A camera frame with an address opens the same page, but with jump_URL set, a null bar code
    // and no labels at all.
    platform::ScanManager::shared()->processFrame(testsupport::qrPicture("https://school.example/a"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        Clock::advance(0);
        return navigation.viewControllers().size() == 2;
    }));
    page = qobject_cast<ScanSuccessJumpVC *>(navigation.topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->jump_URL(), "https://school.example/a");
    EXPECT_TRUE(page->jump_bar_code().isNull());
    EXPECT_TRUE(page->view()->findChildren<platform::Label *>().isEmpty()) << "an address is not shown";
    window.setRootViewController(nullptr);
}

TEST(ScanResultPageTest, BackLeavesByItsOrigin)
{
    platform::Window window;
    window.makeKeyAndVisible();
    platform::NavigationController navigation(new platform::ViewController);
    window.setRootViewController(&navigation);
    // Each round stacks root, middle and the result page. With origin 0, back pops only the page
    // and leaves two controllers; with origin 1 it also pops the middle one and leaves only the
    // root. popToRootViewController resets the stack for the next round.
    for (quint64 comeFrom : {0u, 1u}) {
        auto *middle = new platform::ViewController;
        navigation.pushViewController(middle, false);
        ScanSuccessJumpVC *page = ScanSuccessJumpVC::forScannedText("code", comeFrom);
        navigation.pushViewController(page, false);
        page->left_BarButtonItemAction();
        Clock::advance(1);
        EXPECT_EQ(navigation.viewControllers().size(), comeFrom == 0 ? 2 : 1) << comeFrom;
        navigation.popToRootViewController(false);
    }
    window.setRootViewController(nullptr);
}

TEST(CodeGenerationPageTest, ShowsThreeCodesOfTheSampleAddress)
{
    QRCodeGenerateVC page;
    const QList<platform::ImageView *> codes = page.view()->findChildren<platform::ImageView *>();
    ASSERT_EQ(codes.size(), 3);
    // The three codes are 150×150 and centred across, so x = (width − 150) / 2. Their tops, in
    // findChildren order, must be 80, 240 and 400, that is 160 apart. Each must decode to exactly
    // one code holding sampleAddress.
    const double x = (page.view()->bounds().width() - 150) / 2;
    QList<double> tops;
    for (platform::ImageView *code : codes) {
        EXPECT_EQ(code->frame().size(), QSizeF(150, 150));
        EXPECT_DOUBLE_EQ(code->frame().x(), x);
        tops.append(code->frame().y());
        const QList<platform::MetadataObject> read = platform::CodeReader::read(code->image());
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().stringValue, QRCodeGenerateVC::sampleAddress());
    }
    EXPECT_EQ(tops, QList<double>({80, 240, 400}));
}

} // namespace
