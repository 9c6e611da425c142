// The code scanner kit: reading codes from pictures, QR images that read back, the album reader
// with an injected picker, camera pictures through the scan manager, the camera permission and
// the photo album.
#include "KitsTestSupport.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/AlbumManager.h"
#include "platform/kits/AlbumManagerDelegate.h"
#include "platform/kits/CaptureDevice.h"
#include "platform/kits/CodeReader.h"
#include "platform/kits/PhotoAlbum.h"
#include "platform/kits/QRCodeImage.h"
#include "platform/kits/ScanManager.h"
#include "platform/kits/ScanManagerDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/CodePictures.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The address mixes non-ASCII characters with a query, so a read-back proves the whole text
// survives encoding and decoding.
const QString kAddress = QStringLiteral("https://www.portal.example/扫一扫?id=42");

// Encodes the image in memory in the given format, giving the raw bytes PhotoAlbum is fed below.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros only work in functions that
// return void.
QString savedPicture(const QImage &image, const QString &name)
{
    const QString path = QDir(testsupport::currentHome()).absoluteFilePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(CodeReaderTest, ReadsEachCodeKindAndOnlyTheKindsAskedFor)
{
    // With no kinds given, read looks for every kind, and a QR picture gives exactly one object.
    const QList<MetadataObject> qr = CodeReader::read(testsupport::qrPicture(kAddress));
    ASSERT_EQ(qr.size(), 1);
    EXPECT_EQ(qr.first(), (MetadataObject{CodeType::QR, kAddress}));

    struct Case
    {
        ZXing::BarcodeFormat format;
        QString text;
        CodeType type;
    };
    // Each linear code must be found with its own type and text when all kinds are allowed, and
    // found nothing when only QR is asked for.
    const Case linear[] = {
        {ZXing::BarcodeFormat::EAN13, "4006381333931", CodeType::EAN13},
        {ZXing::BarcodeFormat::EAN8, "96385074", CodeType::EAN8},
        {ZXing::BarcodeFormat::Code128, "ZQ-2026-0042", CodeType::Code128},
    };
    for (const Case &c : linear) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage picture = testsupport::codePicture(c.format, c.text, 400, 160);
        EXPECT_EQ(CodeReader::read(picture), (QList<MetadataObject>{{c.type, c.text}}));
        EXPECT_TRUE(CodeReader::read(picture, {CodeType::QR}).isEmpty());
    }
    // A blank picture and a null image both give an empty list rather than an error.
    EXPECT_TRUE(CodeReader::read(Image::filled(Qt::white, QSizeF(200, 200))).isEmpty());
    EXPECT_TRUE(CodeReader::read(QImage()).isEmpty());
}

TEST(QRCodeImageTest, EveryStyleReadsBackToItsText)
{
    // The plain, logo and coloured styles must all measure 150 by 150 points and still read back
    // to the same text.
    const QImage plain = QRCodeImage::generate(kAddress, 150);
    const QImage logo = QRCodeImage::generateWithLogo(kAddress, 150, Image::filled(Qt::red, QSizeF(40, 40)), 0.2);
    const QImage colours = QRCodeImage::generateWithColors(kAddress, 150, QColor::fromRgbF(1, 0, 0.8), QColor::fromRgbF(0.3, 0.2, 0.4));
    for (const QImage &image : {plain, logo, colours}) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(Image::pointSize(image), QSizeF(150, 150));
        const QList<MetadataObject> read = CodeReader::read(image);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().stringValue, kAddress);
    }
    // The centre pixel being red shows the logo is drawn over the code, and the code must still
    // read back.
    const QPoint centre(logo.width() / 2, logo.height() / 2);
    EXPECT_EQ(logo.pixelColor(centre), QColor(Qt::red)) << "the logo lies over the centre";
    // Empty text gives a null image.
    EXPECT_TRUE(QRCodeImage::generate(QString(), 150).isNull());
}

// Records every delegate call in order as short text, with brightness values kept apart, so each
// test compares the exact sequence.
class Recorder : public AlbumManagerDelegate, public ScanManagerDelegate
{
public:
    void albumManagerDidCancelPicking(AlbumManager *) override { events.append("cancelled"); }
    void albumManagerDidReadQRCode(AlbumManager *, const QString &result) override { events.append("read " + result); }
    void albumManagerDidFindNoQRCode(AlbumManager *) override { events.append("no code"); }
    void scanManagerDidOutputMetadataObjects(ScanManager *, const QList<MetadataObject> &objects) override
    {
        for (const MetadataObject &object : objects)
            events.append("found " + object.stringValue);
    }
    void scanManagerBrightnessValue(ScanManager *, double brightness) override { brightnesses.append(brightness); }
    QStringList events;
    QList<double> brightnesses;
};

TEST(AlbumManagerTest, ReportsTheCodeOfThePickedPictureOrWhyThereIsNone)
{
    const QString notAPicture = QDir(testsupport::currentHome()).absoluteFilePath("notes.png");
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these bytes are no picture");
    file.close();
    // Each picked path and the single event it must cause. Bytes named .png that are no picture
    // give "no code", just as a blank picture does, and an empty path stands for a cancelled pick.
    const std::pair<QString, QString> cases[] = {
        {savedPicture(testsupport::qrPicture(kAddress), "qr.png"), "read " + kAddress},
        {savedPicture(testsupport::ean13Picture("4006381333931"), "ean.jpg"), "read 4006381333931"},
        {savedPicture(Image::filled(Qt::white, QSizeF(300, 300)), "white.png"), "no code"},
        {notAPicture, "no code"},
        {QString(), "cancelled"},
    };
    Recorder recorder;
    ViewController controller;
    for (const auto &[path, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        recorder.events.clear();
        // The injected picker answers at once with this case's path, which the init-capture copies
        // into the lambda.
        AlbumManager::setPicker([path = path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
        AlbumManager *album = AlbumManager::shared();
        album->readQRCodeFromAlbum(&controller);
        // The event still reaches the recorder, so the report is delivered after
        // readQRCodeFromAlbum returns; waitUntil waits for it.
        album->setDelegate(&recorder); // set after the call, as the screens do
        ASSERT_TRUE(kitstest::waitUntil([&] { return !recorder.events.isEmpty(); }));
        EXPECT_EQ(recorder.events, QStringList{expected});
    }
    // After the picks above, the album counts as authorised.
    EXPECT_TRUE(AlbumManager::shared()->isPHAuthorization());
}

TEST(ScanManagerTest, CameraPicturesReportBrightnessAndCodesWhileRunning)
{
    Recorder recorder;
    ViewController controller;
    ScanManager *manager = ScanManager::shared();
    // The preview view is made and inserted as the controller view's first subview, which puts it
    // behind the rest.
    manager->setupSessionPreset(ScanManager::SessionPreset1920x1080, {CodeType::QR}, &controller);
    manager->setDelegate(&recorder);
    ASSERT_TRUE(manager->previewView());
    EXPECT_EQ(controller.view()->subviews().first(), manager->previewView()) << "the preview lies at the back";

    // processFrame feeds pictures in place of a camera. Each frame gives one brightness report, a
    // black one below -1, and a code report only when a code is found.
    manager->processFrame(Image::filled(Qt::black, QSizeF(64, 64)));
    manager->processFrame(testsupport::qrPicture(kAddress));
    EXPECT_EQ(recorder.events, QStringList{"found " + kAddress});
    ASSERT_EQ(recorder.brightnesses.size(), 2);
    EXPECT_LT(recorder.brightnesses.at(0), -1) << "a black picture is dark";
    EXPECT_GT(recorder.brightnesses.at(1), -1);

    // After this call brightness is no longer reported, but codes still are: events grows from 1
    // to 2 with the next frame, as the check at 714 shows. After stopRunning neither is reported.
    manager->cancelSampleBufferDelegate();
    manager->processFrame(testsupport::qrPicture(kAddress));
    EXPECT_EQ(recorder.brightnesses.size(), 2) << "no brightness reports once cancelled";
    manager->stopRunning();
    manager->processFrame(testsupport::qrPicture(kAddress));
    EXPECT_EQ(recorder.events.size(), 2) << "nothing while stopped";

    // Removing the preview clears both the manager's view and the controller's subviews.
    manager->videoPreviewLayerRemoveFromSuperlayer();
    EXPECT_FALSE(manager->previewView());
    EXPECT_TRUE(controller.view()->subviews().isEmpty());
    // Cleared because the shared manager outlives this local recorder.
    manager->setDelegate(nullptr);
}

TEST(CaptureDeviceTest, AsksOnceInTheWindowAndKeepsTheAnswerInTheContainer)
{
    Window window;
    window.makeKeyAndVisible();
    EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::NotDetermined);

    // Atomics, because the callback runs off the main thread (checked at 751) while waitUntil
    // polls. The shared_ptr keeps the answer alive for as long as the callback holds it.
    struct Answer
    {
        std::atomic_bool done = false;
        std::atomic_bool granted = false;
        std::atomic_bool onMainThread = true;
    };
    auto ask = [] {
        auto answer = std::make_shared<Answer>();
        CaptureDevice::requestAccessForVideo([answer](bool granted) {
            answer->onMainThread = QThread::currentThread() == qApp->thread();
            answer->granted = granted;
            answer->done = true;
        });
        return answer;
    };
    // Two requests made before any answer share one prompt, and button 1 grants access to both.
    const auto first = ask();
    const auto second = ask();
    const QList<AlertView *> prompts = window.findChildren<AlertView *>();
    ASSERT_EQ(prompts.size(), 1) << "one prompt for both requests";
    EXPECT_EQ(prompts.first()->title(), CaptureDevice::promptTitle());
    prompts.first()->clickButtonAtIndex(1);
    ASSERT_TRUE(kitstest::waitUntil([&] { return first->done && second->done; }));
    EXPECT_TRUE(first->granted && second->granted);
    EXPECT_FALSE(first->onMainThread);

    // After a restart the status reads Authorized, so the answer was stored in the container.
    // Asking again then answers at once without a new prompt.
    testsupport::restart();
    EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::Authorized);
    const auto later = ask();
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(later->done); }));
    EXPECT_TRUE(later->granted);
    EXPECT_EQ(window.findChildren<AlertView *>().size(), 0) << "asked only once";

    // Once the status is set to Denied, a request is answered false.
    CaptureDevice::setAuthorizationStatus(CaptureDevice::AuthorizationStatus::Denied);
    const auto denied = ask();
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(denied->done); }));
    EXPECT_FALSE(denied->granted);
}

// Writes go to the folder set in Configuration. Each call returns the new file's path, or an empty
// string when refused.
TEST(PhotoAlbumTest, WritesImageBytesUnderNewNamesAndRefusesOthers)
{
    const QString folder = QDir(testsupport::currentHome()).absoluteFilePath("Pictures");
    Configuration::instance().setValue("picturesFolder", folder);
    EXPECT_EQ(PhotoAlbum::folder(), folder);
    const QByteArray jpeg = encoded(Image::filled(Qt::green, QSizeF(20, 20)), "JPEG");
    const QString first = PhotoAlbum::writeImageData(jpeg);
    const QString second = PhotoAlbum::writeImageData(jpeg);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The same bytes written twice land in two distinct files, named .jpg for JPEG data.
    EXPECT_NE(first, second) << "the same picture twice gives two files";
    EXPECT_TRUE(first.endsWith(".jpg"));
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), jpeg) << "the bytes as they came";
    // HTML text and empty data are refused. Only the two JPEG files end up in the folder, so a
    // refused write leaves nothing behind.
    EXPECT_TRUE(PhotoAlbum::writeImageData("<html>not a picture</html>").isEmpty());
    EXPECT_TRUE(PhotoAlbum::writeImageData(QByteArray()).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace
