// The code scanner kit: reading codes from pictures, QR images that read back, the album reader
// with an injected picker, camera pictures through the scan manager, the camera permission and
// the photo album.
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/album/AlbumManager.h"
#include "platform/kits/album/AlbumManagerDelegate.h"
#include "platform/kits/scanning/CaptureDevice.h"
#include "platform/kits/scanning/CodeReadWorker.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/CodeReaderProcess.h"
#include "platform/kits/album/PhotoAlbum.h"
#include "platform/kits/images/PictureFormat.h"
#include "platform/kits/scanning/QRCodeImage.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanManagerDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/CodePictures.h"
#include "support/CraftedFiles.h"
#include "support/CraftedPictures.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <future>
#include <tuple>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Holds non-ASCII characters in its path, so reads are checked to return full Unicode text
// unchanged.
const QString kAddress = QStringLiteral("https://www.portal.example/扫一扫?id=42");

// Encodes in memory. save's result is not checked here; a format Qt cannot write leaves the bytes
// empty.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Saves under the test's home folder in the format the name's suffix picks ("ean.jpg" is a JPEG)
// and returns the absolute path for a picker to hand over.
QString savedPicture(const QImage &image, const QString &name)
{
    const QString path = QDir(testsupport::currentHome()).absoluteFilePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(CodeReaderTest, ReadsEachCodeKindAndOnlyTheKindsAskedFor)
{
    // A read with no type list looks for every kind.
    const QList<MetadataObject> qr = CodeReader::read(testsupport::qrPicture(kAddress));
    ASSERT_EQ(qr.size(), 1);
    EXPECT_EQ(qr.first(), (MetadataObject{CodeType::QR, kAddress}));

    struct Case
    {
        ZXing::BarcodeFormat format;
        QString text;
        CodeType type;
    };
    const Case linear[] = {
        {ZXing::BarcodeFormat::EAN13, "4006381333931", CodeType::EAN13},
        {ZXing::BarcodeFormat::EAN8, "96385074", CodeType::EAN8},
        {ZXing::BarcodeFormat::Code128, "ZQ-2026-0042", CodeType::Code128},
    };
    for (const Case &c : linear) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage picture = testsupport::codePicture(c.format, c.text, 400, 160);
        EXPECT_EQ(CodeReader::read(picture), (QList<MetadataObject>{{c.type, c.text}}));
        // Restricted to QR, the linear codes read as nothing.
        EXPECT_TRUE(CodeReader::read(picture, {CodeType::QR}).isEmpty());
    }
    // A blank picture and a null image both give an empty list, not an error.
    EXPECT_TRUE(CodeReader::read(Image::filled(Qt::white, QSizeF(200, 200))).isEmpty());
    EXPECT_TRUE(CodeReader::read(QImage()).isEmpty());
}

// The expected result of a read that finds exactly one code of the given type and text.
QList<MetadataObject> only(CodeType type, const QString &text)
{
    return {{type, text}};
}

// Plain pictures on which ZXing's read of many symbols at once fails an assertion and ends the
// process: the reader must read them, one code each.
TEST(CodeReaderTest, PlainBarCodesThatEndedTheProcessReadBack)
{
    struct Case
    {
        const char *name;
        QImage picture;
        QList<MetadataObject> expected;
    };
    // A 500 × 500 square Code 128, a 600 × 500 EAN-13, and a 500 × 375 EAN-13 turned by 8 degrees:
    // each must read as exactly its one code.
    const Case cases[] = {
        {"Code 128, square", testsupport::codePicture(ZXing::BarcodeFormat::Code128, "123456", 500, 500),
         only(CodeType::Code128, "123456")},
        {"EAN-13, large", testsupport::codePicture(ZXing::BarcodeFormat::EAN13, "5030159003930", 600, 500),
         only(CodeType::EAN13, "5030159003930")},
        {"EAN-13, askew", testsupport::turned(testsupport::codePicture(ZXing::BarcodeFormat::EAN13, "5030159003930", 500, 375), 8),
         only(CodeType::EAN13, "5030159003930")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeReader::read(c.picture), c.expected);
    }
}

// A bar code whose last digit is not the check digit of the others is a misread: no answer.
// ZXing refuses such pictures itself, so the reader's own check is held to its rule directly.
TEST(CodeReaderTest, RefusesAnEanWhoseCheckDigitIsWrong)
{
    struct Case
    {
        CodeType type;
        QString text;
        bool valid;
    };
    // The EAN rule: weigh the digits before the check digit alternately 3 and 1, starting from
    // that digit's left neighbour; the check digit brings the sum to a multiple of ten. For
    // 96385074: 9×3 + 6 + 3×3 + 8 + 5×3 + 0 + 7×3 = 86, so the check digit is 4. A 12-digit
    // EAN-13, a letter, or a full-width digit fails. Code 128 and QR are not held to the rule.
    const Case rule[] = {
        {CodeType::EAN13, "4006381333931", true},
        {CodeType::EAN13, "5030159003930", true},
        {CodeType::EAN13, "4006381333932", false},
        {CodeType::EAN13, "5030159003937", false},
        {CodeType::EAN13, "400638133393", false},
        {CodeType::EAN13, QString::fromUtf8("400638133393\uFF11"), false}, // a full-width 1
        {CodeType::EAN8, "96385074", true},
        {CodeType::EAN8, "96385070", false},
        {CodeType::EAN8, "9638507a", false},
        {CodeType::Code128, "ZQ-2026-0042", true},
        {CodeType::QR, "4006381333932", true},
    };
    for (const Case &c : rule) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CodeReader::hasValidCheckDigit(c.type, c.text), c.valid);
    }

    // Drawn from the given digits, so pictures with a wrong last digit exist and must read as
    // nothing.
    const std::pair<QString, QList<MetadataObject>> pictures[] = {
        {"4006381333931", only(CodeType::EAN13, "4006381333931")},
        {"4006381333932", {}},
        {"96385074", only(CodeType::EAN8, "96385074")},
        {"96385070", {}},
    };
    for (const auto &[digits, expected] : pictures) {
        SCOPED_TRACE(digits.toStdString());
        EXPECT_EQ(CodeReader::read(testsupport::eanDrawn(digits)), expected);
    }
}

// The answer is the code the picture holds, however it was taken.
TEST(CodeReaderTest, ReadsTheCodeOfTurnedScaledAndNoisyPictures)
{
    const QString digits = "5030159003930";
    const QImage ean = testsupport::codePicture(ZXing::BarcodeFormat::EAN13, digits, 400, 240);
    const QImage qr = testsupport::qrPicture(kAddress);
    struct Case
    {
        const char *name;
        QImage picture;
        QList<MetadataObject> expected;
    };
    // Each case captures the same code differently: turned, smaller, noisy or lossily compressed.
    // Every one must read exactly that code, and a page of noise alone must read nothing rather
    // than a false code.
    const Case cases[] = {
        {"EAN-13 turned a little", testsupport::turned(ean, 3), only(CodeType::EAN13, digits)},
        {"EAN-13 on its side", testsupport::turned(ean, 90), only(CodeType::EAN13, digits)},
        {"EAN-13 upside down", testsupport::turned(ean, 180), only(CodeType::EAN13, digits)},
        {"EAN-13 smaller", testsupport::scaled(ean, 0.6), only(CodeType::EAN13, digits)},
        {"EAN-13 noisy", testsupport::noisy(ean, 40), only(CodeType::EAN13, digits)},
        {"EAN-13 as a poor JPEG", testsupport::jpegged(ean, 30), only(CodeType::EAN13, digits)},
        {"QR code turned", testsupport::turned(qr, 30), only(CodeType::QR, kAddress)},
        {"QR code noisy and smaller", testsupport::scaled(testsupport::noisy(qr, 40), 0.7), only(CodeType::QR, kAddress)},
        {"noise alone", testsupport::noisy(Image::filled(Qt::white, QSizeF(300, 300)), 90), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeReader::read(c.picture), c.expected);
    }
}

// Of several symbols the largest is read, and of symbols about as large the most central one,
// wherever the decoder happens to find them first.
TEST(CodeReaderTest, OfSeveralSymbolsReadsTheLargestThenTheMostCentral)
{
    // Sizes decide the cases: big is 360 pixels and small 120. left and middle are both 160, so
    // only their positions can tell them apart.
    const QImage big = testsupport::codePicture(ZXing::BarcodeFormat::QRCode, "big", 360, 360);
    const QImage small = testsupport::codePicture(ZXing::BarcodeFormat::QRCode, "small", 120, 120);
    const QImage ean = testsupport::codePicture(ZXing::BarcodeFormat::EAN13, "4006381333931", 480, 300);
    const QImage left = testsupport::codePicture(ZXing::BarcodeFormat::QRCode, "left", 160, 160);
    const QImage middle = testsupport::codePicture(ZXing::BarcodeFormat::QRCode, "middle", 160, 160);
    struct Case
    {
        const char *name;
        QImage picture;
        QList<MetadataObject> expected;
    };
    // In the 1100-square page the small code sits near the centre, yet big wins, so size counts
    // before position. The 480 × 300 EAN beats the 120 QR. On 720 × 720, middle's centre (320,
    // 320) is 40 from the page centre on each axis, against 280 for (80, 80) and 200 for (560,
    // 560). Listing middle first must not change the answer.
    const Case cases[] = {
        {"small left of big", testsupport::laidOut({760, 480}, {{{0, 0}, small}, {{300, 0}, big}}), only(CodeType::QR, "big")},
        {"big left of small", testsupport::laidOut({760, 480}, {{{0, 0}, big}, {{500, 0}, small}}), only(CodeType::QR, "big")},
        {"big in a corner, small in the middle", testsupport::laidOut({1100, 1100}, {{{0, 0}, big}, {{450, 450}, small}}),
         only(CodeType::QR, "big")},
        {"a bar code beside a small QR code", testsupport::laidOut({800, 420}, {{{0, 0}, small}, {{240, 0}, ean}}),
         only(CodeType::EAN13, "4006381333931")},
        {"two alike, one in the middle", testsupport::laidOut({720, 720}, {{{0, 0}, left}, {{240, 240}, middle}}),
         only(CodeType::QR, "middle")},
        {"two alike, the middle one first", testsupport::laidOut({720, 720}, {{{240, 240}, middle}, {{480, 480}, left}}),
         only(CodeType::QR, "middle")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeReader::read(c.picture), c.expected);
    }
}

// Black on a transparent page, as web pictures often come: read as if over white.
TEST(CodeReaderTest, ReadsACodeOnATransparentPage)
{
    // Every pixel becomes black, either fully transparent where the code was light or opaque where
    // it was dark. All contrast is in the alpha channel, and the colour channels alone are
    // uniformly black.
    QImage picture = testsupport::qrPicture(kAddress).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qGray(line[x]) > 127 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255);
    }
    EXPECT_EQ(CodeReader::read(picture), only(CodeType::QR, kAddress));
}

TEST(CodeReaderTest, LargePicturesAreScaledToTheBudgetAndAStoppedReadFindsNothing)
{
    // 4000 × 3000 is 12 megapixels, with the code enlarged 2.5 times and placed at (1500, 1000).
    const QImage photo = testsupport::laidOut({4000, 3000}, {{{1500, 1000}, testsupport::scaled(testsupport::qrPicture(kAddress), 2.5)}});
    const QImage within = CodeReader::withinPixelBudget(photo);
    EXPECT_LE(qint64(within.width()) * within.height(), CodeReader::PixelBudget);
    // Scaling keeps the 4:3 shape within 1%.
    EXPECT_NEAR(double(within.width()) / within.height(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(CodeReader::read(photo), only(CodeType::QR, kAddress));
    // A stop check that says stop from the start makes the read find nothing, though the same
    // picture reads above.
    EXPECT_TRUE(CodeReader::read(photo, CodeReader::allTypes(), [] { return true; }).isEmpty());

    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QString why;
        // Decoding itself must land within the budget for both formats, and the code must still
        // read afterwards.
        const QImage decoded = CodeReader::pictureOf(encoded(photo, format), &why);
        EXPECT_LE(qint64(decoded.width()) * decoded.height(), CodeReader::PixelBudget) << "decoded within the budget";
        EXPECT_EQ(CodeReader::read(decoded), only(CodeType::QR, kAddress));
    }
}

TEST(QRCodeImageTest, EveryStyleReadsBackToItsText)
{
    const QImage plain = QRCodeImage::generate(kAddress, 150);
    const QImage logo = QRCodeImage::generateWithLogo(kAddress, 150, Image::filled(Qt::red, QSizeF(40, 40)), 0.2);
    const QImage colours = QRCodeImage::generateWithColors(kAddress, 150, QColor::fromRgbF(1, 0, 0.8), QColor::fromRgbF(0.3, 0.2, 0.4));
    // Green on lilac: one grey in Qt's conversion, far apart in ZXing's own luminance.
    const QImage sameGrey = QRCodeImage::generateWithColors(kAddress, 150, QColor(225, 195, 255), QColor(0, 240, 0));
    // Every style must read back to the exact text. The trace names the top-left pixel's colour to
    // tell the styles apart when a case fails.
    for (const QImage &image : {plain, logo, colours, sameGrey}) {
        SCOPED_TRACE(image.pixelColor(0, 0).name().toStdString());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(Image::pointSize(image), QSizeF(150, 150));
        const QList<MetadataObject> read = CodeReader::read(image);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().stringValue, kAddress);
    }
    const QPoint centre(logo.width() / 2, logo.height() / 2);
    EXPECT_EQ(logo.pixelColor(centre), QColor(Qt::red)) << "the logo lies over the centre";
    // Empty text gives a null image.
    EXPECT_TRUE(QRCodeImage::generate(QString(), 150).isNull());
}

// Serves as both delegates and records each callback as text, in order. Brightness values are kept
// in their own list, since the scan manager reports them separately from codes.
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
    // Has a picture's suffix but holds text, so the reader cannot go by the name.
    const QString notAPicture = QDir(testsupport::currentHome()).absoluteFilePath("notes.png");
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these bytes are no picture");
    file.close();
    // A pipe that nothing writes to: opening it to read would wait for a writer for good.
    const QString pipe = QDir(testsupport::currentHome()).absoluteFilePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // An empty path, as a picker passes when nothing is chosen, must report a cancel rather than
    // "no code".
    const std::pair<QString, QString> cases[] = {
        {savedPicture(testsupport::qrPicture(kAddress), "qr.png"), "read " + kAddress},
        {savedPicture(testsupport::ean13Picture("4006381333931"), "ean.jpg"), "read 4006381333931"},
        {savedPicture(Image::filled(Qt::white, QSizeF(300, 300)), "white.png"), "no code"},
        {notAPicture, "no code"},
        {pipe, "no code"},
        {QString(), "cancelled"},
    };
    Recorder recorder;
    ViewController controller;
    for (const auto &[path, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        recorder.events.clear();
        // The picker is kept beyond this iteration, so it holds its own copy of path. It hands the
        // path over at once.
        AlbumManager::setPicker([path = path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
        AlbumManager *album = AlbumManager::shared();
        album->readQRCodeFromAlbum(&controller);
        album->setDelegate(&recorder); // set after the call, as the screens do
        // The delegate is set only after readQRCodeFromAlbum returns and still receives the
        // answer, so the answer arrives later, not within that call.
        ASSERT_TRUE(kitstest::waitUntil([&] { return !recorder.events.isEmpty(); }));
        EXPECT_EQ(recorder.events, QStringList{expected});
    }
    EXPECT_TRUE(AlbumManager::shared()->isPHAuthorization());
}

// Lets every worker thread end and the answers they queued run.
void settleWorkers()
{
    // A failed ASSERT in a void helper only returns from the helper; the calling test goes on,
    // with the failure recorded.
    ASSERT_TRUE(kitstest::waitUntil([] { return CodeReadWorker::runningThreads() == 0; }));
    Clock::advance(0);
}

TEST(ScanManagerTest, CameraPicturesReportBrightnessAndCodesWhileRunning)
{
    Recorder recorder;
    ViewController controller;
    ScanManager *manager = ScanManager::shared();
    // Reads only QR codes; the preview goes into the controller's view.
    manager->setupSessionPreset(ScanManager::SessionPreset1920x1080, {CodeType::QR}, &controller);
    manager->setDelegate(&recorder);
    ASSERT_TRUE(manager->previewView());
    EXPECT_EQ(controller.view()->subviews().first(), manager->previewView()) << "the preview lies at the back";

    manager->processFrame(Image::filled(Qt::black, QSizeF(64, 64)));
    // The dark frame is read too; waiting here makes sure the next frame is not skipped behind it.
    ASSERT_TRUE(kitstest::waitUntil([&] { return !manager->isReading(); }));
    manager->processFrame(testsupport::qrPicture(kAddress));
    EXPECT_TRUE(manager->isReading()) << "read on a worker";
    // Arrives while the previous frame is still being read, so its code is not reported. It still
    // counts for brightness: three frames give three values.
    manager->processFrame(testsupport::qrPicture("skipped while the last picture is read"));
    ASSERT_TRUE(kitstest::waitUntil([&] { return !recorder.events.isEmpty(); }));
    settleWorkers();
    EXPECT_EQ(recorder.events, QStringList{"found " + kAddress});
    ASSERT_EQ(recorder.brightnesses.size(), 3);
    EXPECT_LT(recorder.brightnesses.at(0), -1) << "a black picture is dark";
    EXPECT_GT(recorder.brightnesses.at(1), -1);

    // Brightness reports stop, but codes are still found: the next frame brings the second
    // "found".
    manager->cancelSampleBufferDelegate();
    manager->processFrame(testsupport::qrPicture(kAddress));
    ASSERT_TRUE(kitstest::waitUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.brightnesses.size(), 3) << "no brightness reports once cancelled";

    // Queued just before the stop, its code is dropped. The frame after the stop is not read at
    // all.
    manager->processFrame(testsupport::qrPicture("dropped when the scanner stops"));
    manager->stopRunning();
    manager->processFrame(testsupport::qrPicture(kAddress));
    EXPECT_FALSE(manager->isReading()) << "nothing is read while stopped";
    settleWorkers();
    EXPECT_EQ(recorder.events.size(), 2) << "nothing found after the stop";

    // Removing the preview empties the controller's view and clears previewView.
    manager->videoPreviewLayerRemoveFromSuperlayer();
    EXPECT_FALSE(manager->previewView());
    EXPECT_TRUE(controller.view()->subviews().isEmpty());
    manager->setDelegate(nullptr);
}

// A job that runs until the test lets it go, then answers its codes and tells whether it had
// been asked to stop.
struct HeldJob
{
    std::promise<void> release;
    // Members initialise in declaration order, so release must stay declared before released.
    std::shared_future<void> released = release.get_future().share();
    std::atomic_bool started = false;
    std::atomic_bool stopAsked = false;

    static CodeReadWorker::Job make(const std::shared_ptr<HeldJob> &held, const QList<MetadataObject> &codes)
    {
        return [held, codes](const CodeReader::StopCheck &stop) {
            held->started = true;
            held->released.wait();
            held->stopAsked = stop();
            return codes;
        };
    }
};

TEST(CodeReadWorkerTest, AnswersOnceWithTheCodesOrNoneWhenTheBudgetRunsOut)
{
    const QList<MetadataObject> code{{CodeType::QR, "late"}};
    QList<QList<MetadataObject>> answers;
    CodeReadWorker worker;

    auto quick = std::make_shared<HeldJob>();
    // A budget of 5 seconds of clock time.
    worker.start(HeldJob::make(quick, code), 5, [&](const QList<MetadataObject> &codes) { answers << codes; });
    quick->release.set_value();
    ASSERT_TRUE(kitstest::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<QList<MetadataObject>>{code});
    // The answer came before the budget, so the job found no stop requested.
    EXPECT_FALSE(quick->stopAsked);

    answers.clear();
    auto slow = std::make_shared<HeldJob>();
    worker.start(HeldJob::make(slow, code), 5, [&](const QList<MetadataObject> &codes) { answers << codes; });
    // At 4.9 seconds nothing has been answered; 0.2 more passes the 5-second budget.
    Clock::advance(4.9);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(worker.isReading());
    Clock::advance(0.2);
    // Past the budget the worker answers an empty list and is no longer reading, though the job is
    // still blocked.
    EXPECT_EQ(answers, QList<QList<MetadataObject>>{{}}) << "no code once the budget has run out";
    EXPECT_FALSE(worker.isReading());
    // Releasing the job afterwards: its stop check now says stop, and its codes never reach the
    // answer handler.
    slow->release.set_value();
    settleWorkers();
    EXPECT_TRUE(slow->stopAsked) << "the read was told to stop";
    EXPECT_EQ(answers.size(), 1) << "the late answer is dropped";
}

TEST(CodeReadWorkerTest, ACancelledReadAnswersNothingAndRunawayReadsAreCapped)
{
    int answered = 0;
    QList<std::shared_ptr<HeldJob>> held;
    {
        CodeReadWorker closing;
        held << std::make_shared<HeldJob>();
        closing.start(HeldJob::make(held.last(), {{CodeType::QR, "x"}}), 5, [&](const QList<MetadataObject> &) { ++answered; });
    } // destroyed while reading
    CodeReadWorker cancelled;
    held << std::make_shared<HeldJob>();
    cancelled.start(HeldJob::make(held.last(), {{CodeType::QR, "x"}}), 5, [&](const QList<MetadataObject> &) { ++answered; });
    // Cancel stops reading at once; the held job keeps its thread until released below.
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isReading());

    // Reads given up on still hold their threads: past the cap, a new read answers none at once.
    std::vector<std::unique_ptr<CodeReadWorker>> busy;
    // The two reads given up on above still count, so fewer new workers are needed to reach the
    // cap.
    while (CodeReadWorker::runningThreads() < CodeReadWorker::MostRunningThreads) {
        busy.push_back(std::make_unique<CodeReadWorker>());
        held << std::make_shared<HeldJob>();
        busy.back()->start(HeldJob::make(held.last(), {}), 5, [](const QList<MetadataObject> &) {});
    }
    bool ran = false;
    QList<QList<MetadataObject>> refused;
    CodeReadWorker extra;
    // Past the cap this job never runs, and the worker answers an empty list.
    extra.start([&](const CodeReader::StopCheck &) { ran = true; return QList<MetadataObject>{{CodeType::QR, "x"}}; }, 5,
                [&](const QList<MetadataObject> &codes) { refused << codes; });
    // The refusal is queued, so it only arrives once pending work runs.
    Clock::advance(0);
    EXPECT_EQ(refused, QList<QList<MetadataObject>>{{}});

    for (const auto &job : held)
        job->release.set_value();
    settleWorkers();
    EXPECT_EQ(answered, 0);
    // Entries 0 and 1 are the destroyed and the cancelled reads.
    EXPECT_TRUE(held.at(0)->stopAsked && held.at(1)->stopAsked) << "cancelled reads are told to stop";
    EXPECT_FALSE(ran);
}

// The album reads on a worker: a read past its budget answers no code, a cancelled one nothing,
// and a large picture reads.
TEST(AlbumManagerTest, ReadsOnAWorkerWithinItsBudgets)
{
    Recorder recorder;
    ViewController controller;
    AlbumManager *album = AlbumManager::shared();
    // Starts a read of the chosen path and waits until the worker holds it, so clock moves that
    // follow act on a running read.
    auto pick = [&](const QString &path) {
        AlbumManager::setPicker([path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
        album->readQRCodeFromAlbum(&controller);
        album->setDelegate(&recorder);
        ASSERT_TRUE(kitstest::waitUntil([&] { return album->isReading(); }));
    };
    const QString qr = savedPicture(testsupport::qrPicture(kAddress), "qr.png");

    auto overBudget = std::make_shared<HeldJob>();
    // Replaces the reading with a held job that ignores the file's bytes and returns a QR code
    // only once released.
    AlbumManager::setReader([overBudget](const QByteArray &, const CodeReader::StopCheck &stop) {
        return HeldJob::make(overBudget, {{CodeType::QR, kAddress}})(stop);
    });
    pick(qr);
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(overBudget->started); }));
    // Advancing by exactly the budget gives up on the read and reports "no code".
    Clock::advance(AlbumManager::TimeBudgetSeconds);
    EXPECT_EQ(recorder.events, QStringList{"no code"});
    overBudget->release.set_value();
    settleWorkers();
    EXPECT_EQ(recorder.events, QStringList{"no code"}) << "the late code is dropped";
    EXPECT_TRUE(overBudget->stopAsked);

    auto cancelled = std::make_shared<HeldJob>();
    AlbumManager::setReader([cancelled](const QByteArray &, const CodeReader::StopCheck &stop) {
        return HeldJob::make(cancelled, {{CodeType::QR, kAddress}})(stop);
    });
    pick(qr);
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(cancelled->started); }));
    // Cancelled before the job is released; the events still hold only the earlier "no code".
    album->cancelReading();
    cancelled->release.set_value();
    settleWorkers();
    EXPECT_EQ(recorder.events, QStringList{"no code"}) << "a cancelled read answers nothing";
    EXPECT_TRUE(cancelled->stopAsked);

    // nullptr restores the default reading, which must cope with the 12-megapixel file.
    AlbumManager::setReader(nullptr);
    const QImage large = testsupport::laidOut({4000, 3000}, {{{1500, 1000}, testsupport::scaled(testsupport::qrPicture(kAddress), 2.5)}});
    pick(savedPicture(large, "large.png"));
    ASSERT_TRUE(kitstest::waitUntil([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(recorder.events.last(), "read " + kAddress);
    album->setDelegate(nullptr);
}

// The code reader helpers that this process started and that run the helper's program now (between
// its fork and its exec a child is not one yet).
QList<pid_t> runningHelpers()
{
    // Compared with each process's exe link, which also resolves to a canonical path.
    const QString program = QFileInfo(CodeReaderProcess::helperProgram()).canonicalFilePath();
    QList<pid_t> helpers;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        // Non-numeric entries under /proc are not processes and are skipped.
        const pid_t pid = entry.toInt(&isProcess);
        QFile stat(proc.filePath(entry + "/stat"));
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Parsing restarts after the last ")" and the space after it. For "1234 (a b) S 99 ...",
        // the fields become "S", "99", and so on, so field 1 is the parent's pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Only this process's children count. A child that has been forked but has not yet called
        // exec still runs this program and is left out.
        if (fields.size() > 1 && fields.at(1).toInt() == ::getpid()
            && QFileInfo(proc.filePath(entry + "/exe")).canonicalFilePath() == program)
            helpers << pid;
    }
    return helpers;
}

// A process stopped with SIGSTOP, as a debugger or a job control would leave it: it neither reads
// nor notices that its input has closed. Killed at the end of the case if it is still there.
class StoppedProcess
{
public:
    explicit StoppedProcess(pid_t pid)
        : m_pid(pid)
    {
        ::kill(m_pid, SIGSTOP);
    }
    ~StoppedProcess()
    {
        // SIGKILL works on a stopped process, so nothing is left running after the case.
        if (!gone())
            ::kill(m_pid, SIGKILL);
    }
    // Ended and reaped.
    bool gone() const { return ::kill(m_pid, 0) != 0 && errno == ESRCH; }

private:
    pid_t m_pid;
};

// Picks pictures for the album reader, which reads them in the code reader's helper, counting how
// often the read asks whether to stop (it does so once it talks to the helper).
struct AlbumPicks
{
    AlbumPicks()
    {
        // The reader is kept after this object goes away, so it holds its own shared pointer to
        // the counter. Every stop check made during the helper's read is counted before the real
        // check is asked.
        AlbumManager::setReader([asks = stopAsks](const QByteArray &file, const CodeReader::StopCheck &stop) {
            return CodeReaderProcess::readFile(file, CodeReader::allTypes(), [asks, stop] {
                ++*asks;
                return stop();
            });
        });
    }
    // Clears the shared manager's delegate so it never calls this object's recorder after it is
    // destroyed.
    ~AlbumPicks() { AlbumManager::shared()->setDelegate(nullptr); }

    void pick(const QString &path)
    {
        *stopAsks = 0;
        AlbumManager::setPicker([path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
        AlbumManager::shared()->readQRCodeFromAlbum(&controller);
        AlbumManager::shared()->setDelegate(&recorder);
    }
    // Picks the picture and waits for the answer; the clock does not move meanwhile.
    std::string answerTo(const QString &path)
    {
        // Counted before the pick, so an earlier answer is not taken for this one.
        const qsizetype answered = recorder.events.size();
        pick(path);
        if (!kitstest::waitUntil([&] { return recorder.events.size() > answered; }))
            return "no answer";
        return recorder.events.last().toStdString();
    }

    Recorder recorder;
    ViewController controller;
    std::shared_ptr<std::atomic_int> stopAsks = std::make_shared<std::atomic_int>(0);
};

// A picture that keeps the decoder busy for minutes is given up on at the budget, and the read
// really ends: however many are given up on, the next picture is read.
TEST(AlbumManagerTest, APictureGivenUpOnDoesNotHoldUpTheNextOne)
{
    AlbumPicks album;
    // One pass of the decoder over it takes minutes.
    const QString finders = savedPicture(testsupport::tiledFinders(1400, 3), "finders.png");
    // One run more than the thread cap: if reads given up on kept their threads, the last round
    // would hit the cap instead of reading.
    for (int i = 0; i <= CodeReadWorker::MostRunningThreads; ++i) {
        SCOPED_TRACE(i);
        album.pick(finders);
        ASSERT_TRUE(kitstest::waitUntil([&] { return *album.stopAsks > 0; })) << "the read has started";
        Clock::advance(AlbumManager::TimeBudgetSeconds);
        // Events accumulate across rounds, one "no code" per round.
        EXPECT_EQ(album.recorder.events.size(), i + 1);
        EXPECT_EQ(album.recorder.events.last(), "no code");
        // Its helper is killed; the thread notices within CodeReaderProcess::StopCheckMs.
        ASSERT_TRUE(kitstest::waitUntil([] { return CodeReadWorker::runningThreads() == 0; })) << "the read given up on ends";
    }
    // Delivers anything still queued before the reads that follow.
    Clock::advance(0);
    const int helpers = CodeReaderProcess::startedHelpers();
    EXPECT_EQ(album.answerTo(savedPicture(testsupport::qrPicture(kAddress), "qr.png")), ("read " + kAddress).toStdString());
    EXPECT_EQ(album.answerTo(savedPicture(testsupport::ean13Picture("4006381333931"), "ean.png")), "read 4006381333931");
    // The helpers of the given-up reads were killed. The QR pick starts one new helper, and the
    // EAN pick reuses it.
    EXPECT_EQ(CodeReaderProcess::startedHelpers(), helpers + 1) << "a helper that answered is kept";
}

// A picture that takes minutes to decode (a progressive JPEG whose scans repeat over a large frame)
// is decoded in the helper, which the budget ends; one that claims more pixels than are ever
// decoded is refused before decoding. Either way the next pick reads right.
TEST(AlbumManagerTest, ACraftedPictureCostsNoMoreThanItsOwnRead)
{
    AlbumPicks album;
    const QString qr = savedPicture(testsupport::qrPicture(kAddress), "qr.png");
    const std::string readQr = ("read " + kAddress).toStdString();
    // 8000 × 6000 is 48 megapixels, within the 64-megapixel bound, and is decoded until the budget
    // gives up on it. 10000 × 8000 is 80 megapixels and is refused before decoding, so "no code"
    // comes without moving the clock.
    const struct
    {
        const char *name;
        QSize claimed;
        bool givenUpAtTheBudget;
    } cases[] = {
        {"8000 x 6000, its scans repeated", {8000, 6000}, true},
        {"claiming 10000 x 8000", {10000, 8000}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString crafted = QDir(testsupport::currentHome()).absoluteFilePath("crafted.jpg");
        QFile file(crafted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testsupport::repeatedScansJpeg(c.claimed, 20000));
        file.close();
        // Cleared per case, so the expected list holds just this pick's answer.
        album.recorder.events.clear();
        album.pick(crafted);
        if (c.givenUpAtTheBudget) {
            ASSERT_TRUE(kitstest::waitUntil([&] { return *album.stopAsks > 0; })) << "the helper has the picture";
            Clock::advance(AlbumManager::TimeBudgetSeconds);
        }
        ASSERT_TRUE(kitstest::waitUntil([&] { return !album.recorder.events.isEmpty(); }));
        EXPECT_EQ(album.recorder.events, QStringList{"no code"});
        ASSERT_TRUE(kitstest::waitUntil([] { return CodeReadWorker::runningThreads() == 0; })) << "its read has ended";
        Clock::advance(0);
        // The next pick must read even right after the crafted one.
        EXPECT_EQ(album.answerTo(qr), readQr);
    }
}

// An A4 page scanned at 600 dpi, in grey or in black and white (35 megapixels, within the bound
// of 64), reads like any other picture.
TEST(AlbumManagerTest, AGreyOrBlackAndWhiteA4ScanReads)
{
    AlbumPicks album;
    // Enlarged six times and made grey, so the bytes can be copied straight into the page's rows.
    const QImage code = testsupport::scaled(testsupport::qrPicture(kAddress), 6).convertToFormat(QImage::Format_Grayscale8);
    // 4960 × 7016 is about 34.8 megapixels.
    QImage page(4960, 7016, QImage::Format_Grayscale8);
    page.fill(255);
    for (int y = 0; y < code.height(); ++y)
        std::memcpy(page.scanLine(1500 + y) + 1200, code.constScanLine(y), size_t(code.width()));
    const struct
    {
        const char *name;
        QImage page;
    } cases[] = {
        {"grey", page},
        {"black and white", page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(album.answerTo(savedPicture(c.page, "scan.png")), ("read " + kAddress).toStdString());
    }
}

// A helper stopped inside a read cannot notice that its input closed when the read is given up on:
// it is killed. One stopped while it is kept idle does not answer and is replaced before it gets a
// picture. Either way the next pick reads right.
TEST(AlbumManagerTest, AStoppedHelperIsKilledOrReplaced)
{
    AlbumPicks album;
    const QString qr = savedPicture(testsupport::qrPicture(kAddress), "qr.png");
    const std::string readQr = ("read " + kAddress).toStdString();
    // One pass of the decoder over it takes minutes.
    album.pick(savedPicture(testsupport::tiledFinders(1400, 3), "finders.png"));
    // Exactly one helper must run, the one reading this picture, for the test to know which to
    // stop.
    ASSERT_TRUE(kitstest::waitUntil([&] { return *album.stopAsks > 0 && runningHelpers().size() == 1; }));
    {
        const StoppedProcess inRead(runningHelpers().first());
        // The stopped helper cannot notice that its input closed, so ending the read requires
        // killing it.
        Clock::advance(AlbumManager::TimeBudgetSeconds);
        EXPECT_EQ(album.recorder.events, QStringList{"no code"});
        ASSERT_TRUE(kitstest::waitUntil([] { return CodeReadWorker::runningThreads() == 0; })) << "the read given up on ends";
        // Killed and reaped, not just abandoned.
        EXPECT_TRUE(inRead.gone());
    }
    Clock::advance(0);
    EXPECT_EQ(album.answerTo(qr), readQr);

    const QList<pid_t> kept = runningHelpers();
    ASSERT_EQ(kept.size(), 1) << "the helper that answered is kept";
    const int helpers = CodeReaderProcess::startedHelpers();
    {
        const StoppedProcess idle(kept.first());
        // The idle helper was stopped, yet the answer still comes in time, from a newly started
        // helper.
        EXPECT_EQ(album.answerTo(qr), readQr) << "read before the budget runs out";
        EXPECT_TRUE(idle.gone());
    }
    // Exactly one helper was started to replace the stopped one.
    EXPECT_EQ(CodeReaderProcess::startedHelpers(), helpers + 1);
}

// The helper answers each request in turn (pixels, an image file it decodes, a ping), and ends as
// soon as the program closes its end, even inside a read that would take minutes.
TEST(CodeReaderProcessTest, TheHelperAnswersInTurnAndEndsWithTheProgram)
{
    QProcess helper;
    helper.start(CodeReaderProcess::helperProgram(), {});
    ASSERT_TRUE(helper.waitForStarted());
    // Each answer is a 4-byte length, read here in host byte order, followed by that many bytes. A
    // timeout at either wait gives nullopt.
    auto answer = [&](const QByteArray &request) -> std::optional<QList<MetadataObject>> {
        helper.write(request);
        quint32 length = 0;
        if (!kitstest::waitUntil([&] { return helper.bytesAvailable() >= qint64(sizeof length); }))
            return std::nullopt;
        helper.read(reinterpret_cast<char *>(&length), sizeof length);
        if (!kitstest::waitUntil([&] { return helper.bytesAvailable() >= length; }))
            return std::nullopt;
        return CodeReaderProcess::answerOf(helper.read(length));
    };
    const QList<CodeType> all = CodeReader::allTypes();
    const QImage qr = testsupport::qrPicture(kAddress);
    const QImage ean = testsupport::ean13Picture("4006381333931");
    // One process answers pixels, blank pixels, a ping and files in turn. A file that is no
    // picture, or a type list that leaves out its code, gets an empty answer without ending the
    // helper.
    EXPECT_EQ(answer(CodeReaderProcess::requestBytes(qr, all)), only(CodeType::QR, kAddress));
    EXPECT_EQ(answer(CodeReaderProcess::requestBytes(Image::filled(Qt::white, QSizeF(64, 64)), all)), QList<MetadataObject>());
    EXPECT_EQ(answer(CodeReaderProcess::pingBytes()), QList<MetadataObject>());
    EXPECT_EQ(answer(CodeReaderProcess::fileRequestBytes(encoded(ean, "JPEG"), all)), only(CodeType::EAN13, "4006381333931"));
    EXPECT_EQ(answer(CodeReaderProcess::fileRequestBytes("these bytes are no picture", all)), QList<MetadataObject>());
    EXPECT_EQ(answer(CodeReaderProcess::fileRequestBytes(encoded(qr), {CodeType::EAN13})), QList<MetadataObject>());
    EXPECT_EQ(answer(CodeReaderProcess::fileRequestBytes(encoded(qr), all)), only(CodeType::QR, kAddress));

    // A picture that would keep the helper reading for minutes.
    helper.write(CodeReaderProcess::requestBytes(testsupport::tiledFinders(1400, 3), CodeReader::allTypes()));
    helper.closeWriteChannel(); // once the request is written
    ASSERT_TRUE(kitstest::waitUntil([&] { return helper.state() == QProcess::NotRunning; }));
    // The helper ends on its own once its input closes, with a normal exit rather than being
    // killed.
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
}

// The helper decodes a picture within the bounds it is asked for and answers its pixels, whatever
// their kind, or why there is none.
TEST(CodeReaderProcessTest, TheHelperDecodesPicturesWithinTheirBounds)
{
    QImage grey(37, 23, QImage::Format_Grayscale8); // lines that are no multiple of 4 or 8 bytes
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar((x * 7 + y * 11) % 256);
    }
    // One bit per pixel, so its rows have yet another width in bytes.
    const QImage mono = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const QImage photo = testsupport::laidOut({4000, 3000}, {});
    // From the cases: the first bound is the most pixels a file may claim, the second the pixels
    // it is scaled within. A 4000 × 3000 photo within 3,000,000 comes out 2000 × 1500, each side
    // halved. With 11,000,000 as the most, its 12,000,000 pixels are refused as too large.
    const PictureBounds screen{CodeReader::MostPicturePixels, 8'000'000};
    const struct
    {
        const char *name;
        QByteArray file;
        PictureBounds bounds;
        QImage expected; // null: none
        const char *why;
    } cases[] = {
        {"grey PNG", encoded(grey), screen, grey, nullptr},
        {"black and white PNG", encoded(mono), screen, mono, nullptr},
        {"a photo scaled down", encoded(photo, "JPEG"), {CodeReader::MostPicturePixels, 3'000'000}, photo.scaled(2000, 1500), nullptr},
        {"a photo over the most pixels", encoded(photo, "JPEG"), {11'000'000, 11'000'000}, QImage(), "too large"},
        {"SVG, drawn with its text", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)svg"
                                    R"svg(<rect width="30" height="20" fill="red"/><text y="15">广告</text></svg>)svg",
         screen, QImage(30, 20, QImage::Format_ARGB32), nullptr},
        {"no picture", "these bytes are no picture", screen, QImage(), "no picture"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const QImage decoded = CodeReaderProcess::decode(c.file, c.bounds, {}, &why);
        if (c.expected.isNull()) {
            EXPECT_TRUE(decoded.isNull());
            EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
            continue;
        }
        ASSERT_EQ(decoded.size(), c.expected.size()) << why.toStdString();
        // Pixels are compared only for the 37 × 23 cases, grey and black and white, and only after
        // conversion to grey, so the decoded format does not matter. The photo and the SVG are
        // checked by size alone.
        if (c.expected.size() == grey.size()) {
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_Grayscale8), c.expected.convertToFormat(QImage::Format_Grayscale8));
        }
    }
}

// The helper and the program read each other's bytes: a request head or an answer that is not
// what the other side writes is refused, whatever its numbers say.
TEST(CodeReaderProcessTest, CraftedRequestsAndAnswersAreRefused)
{
    const QImage picture = QRCodeImage::generate(QStringLiteral("wire"), 200);
    const QByteArray request = CodeReaderProcess::requestBytes(picture, {CodeType::QR});
    // The head alone gives the payload's length, so a reader knows how many bytes to wait for.
    const QByteArray head = request.left(CodeReaderProcess::RequestHeadSize);
    const QByteArray pixels = request.mid(CodeReaderProcess::RequestHeadSize);
    ASSERT_EQ(CodeReaderProcess::payloadBytesOf(head), pixels.size());
    const std::optional<CodeReaderProcess::Request> decoded = CodeReaderProcess::requestOf(head, pixels);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->types, QList<CodeType>{CodeType::QR});
    EXPECT_EQ(decoded->picture.size(), picture.size());

    const QByteArray file = encoded(picture);
    const QByteArray fileHead = CodeReaderProcess::fileRequestBytes(file, {CodeType::EAN8}).left(CodeReaderProcess::RequestHeadSize);
    const std::optional<CodeReaderProcess::Request> fileRequest = CodeReaderProcess::requestOf(fileHead, file);
    ASSERT_TRUE(fileRequest);
    EXPECT_EQ(fileRequest->types, QList<CodeType>{CodeType::EAN8});
    EXPECT_EQ(fileRequest->file, file);
    const QByteArray ping = CodeReaderProcess::pingBytes();
    ASSERT_EQ(CodeReaderProcess::payloadBytesOf(ping), 0);
    const std::optional<CodeReaderProcess::Request> pingRequest = CodeReaderProcess::requestOf(ping, {});
    ASSERT_TRUE(pingRequest);
    EXPECT_TRUE(pingRequest->picture.isNull() && pingRequest->file.isEmpty());

    const QByteArray decodeHead = CodeReaderProcess::decodeRequestBytes(file, {100, 100}).left(CodeReaderProcess::RequestHeadSize);
    const std::optional<CodeReaderProcess::Request> decodeRequest = CodeReaderProcess::requestOf(decodeHead, file);
    ASSERT_TRUE(decodeRequest);
    EXPECT_EQ(decodeRequest->decode, (PictureBounds{100, 100}));
    EXPECT_EQ(decodeRequest->file, file);

    // Overwrites one little-endian 32-bit field after the 4-byte magic: field 0 at offset 4, field
    // 2 at offset 12. The heads below show the fields. A pixel request has code types, width and
    // height. A file request has types, file size and a field that must be zero. A decode request
    // has the pixels to scale within, the file size and the most pixels.
    const auto withField = [](const QByteArray &original, int field, quint32 value) {
        QByteArray crafted = original;
        qToLittleEndian(value, crafted.data() + 4 + 4 * field);
        return crafted;
    };
    const struct
    {
        const char *name;
        QByteArray head;
    } heads[] = {
        {"short", head.left(12)},
        {"another magic", QByteArray("ZQCX") + head.mid(4)},
        {"no code type", withField(head, 0, 0)},
        {"an unknown code type", withField(head, 0, 1u << 31)},
        {"no width", withField(head, 1, 0)},
        {"no height", withField(head, 2, 0)},
        {"over the pixel budget", withField(head, 1, 0xFFFFFFFF)},
        {"a file without code types", withField(fileHead, 0, 0)},
        {"an empty file", withField(fileHead, 1, 0)},
        {"a file over the bound", withField(fileHead, 1, quint32(CodeReaderProcess::MostFileBytes + 1))},
        {"a file head with a stray field", withField(fileHead, 2, 1)},
        {"a ping with code types", withField(ping, 0, 1)},
        {"a decode scaled within nothing", withField(decodeHead, 0, 0)},
        {"a decode over the most pixels", withField(decodeHead, 2, quint32(CodeReader::MostPicturePixels + 1))},
        {"a decode of an empty file", withField(decodeHead, 1, 0)},
    };
    // Each head must be refused both when reading the payload size and when decoding the whole
    // request.
    for (const auto &crafted : heads) {
        SCOPED_TRACE(crafted.name);
        EXPECT_FALSE(CodeReaderProcess::payloadBytesOf(crafted.head));
        EXPECT_FALSE(CodeReaderProcess::requestOf(crafted.head, pixels));
    }
    // The payload must match its head exactly: four bytes short, one byte extra, or any byte after
    // a ping is refused.
    EXPECT_FALSE(CodeReaderProcess::requestOf(head, pixels.chopped(4))) << "pixels missing";
    EXPECT_FALSE(CodeReaderProcess::requestOf(fileHead, file + 'x')) << "more bytes than the file's";
    EXPECT_FALSE(CodeReaderProcess::requestOf(ping, "x")) << "a ping carries nothing";

    // mid(4) drops the 4-byte length, as the answer lambda above does. The code count that follows
    // is big-endian, unlike the request's little-endian fields.
    const QByteArray answer = CodeReaderProcess::answerBytes({{CodeType::QR, QStringLiteral("wire")}}).mid(4);
    ASSERT_TRUE(CodeReaderProcess::answerOf(answer));
    QByteArray negativeCount = answer;
    qToBigEndian(qint32(-1), negativeCount.data());
    QByteArray manyCodes = answer;
    // 1000 codes cannot fit in bytes that hold one.
    qToBigEndian(qint32(1000), manyCodes.data());
    for (const QByteArray &crafted : {answer.chopped(1), answer + 'x', negativeCount, manyCodes, QByteArray()})
        EXPECT_FALSE(CodeReaderProcess::answerOf(crafted)) << crafted.toHex().toStdString();

    // Alpha 40 checks that semi-transparent pixels come back unchanged.
    QImage small(5, 3, QImage::Format_ARGB32);
    small.fill(qRgba(10, 20, 30, 40));
    const QByteArray pictureAnswer = CodeReaderProcess::pictureAnswerBytes(small, {}).mid(4);
    QString why;
    // 5 × 3 is 15 pixels, exactly at both bounds. {15, 14} puts the second bound one pixel short,
    // which must be refused.
    const PictureBounds bounds{15, 15};
    ASSERT_EQ(CodeReaderProcess::pictureAnswerOf(pictureAnswer, bounds, &why), small);
    for (const auto &[name, crafted, within] : {std::tuple{"pixels missing", pictureAnswer.chopped(1), bounds},
                                                std::tuple{"more bytes than the pixels", pictureAnswer + 'x', bounds},
                                                std::tuple{"over the bounds", pictureAnswer, PictureBounds{15, 14}}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CodeReaderProcess::pictureAnswerOf(crafted, within, &why));
    }
}

TEST(CaptureDeviceTest, AsksOnceInTheWindowAndKeepsTheAnswerInTheContainer)
{
    Window window;
    window.makeKeyAndVisible();
    EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::NotDetermined);

    struct Answer
    {
        std::atomic_bool done = false;
        std::atomic_bool granted = false;
        std::atomic_bool onMainThread = true;
    };
    // The completion may run off the main thread and after the call returns, so the answer is
    // shared and its fields are atomic.
    auto ask = [] {
        auto answer = std::make_shared<Answer>();
        CaptureDevice::requestAccessForVideo([answer](bool granted) {
            answer->onMainThread = QThread::currentThread() == qApp->thread();
            answer->granted = granted;
            answer->done = true;
        });
        return answer;
    };
    const auto first = ask();
    const auto second = ask();
    const QList<AlertView *> prompts = window.findChildren<AlertView *>();
    ASSERT_EQ(prompts.size(), 1) << "one prompt for both requests";
    EXPECT_EQ(prompts.first()->title(), CaptureDevice::promptTitle());
    // Button 1 grants access, as both answers show.
    prompts.first()->clickButtonAtIndex(1);
    ASSERT_TRUE(kitstest::waitUntil([&] { return first->done && second->done; }));
    EXPECT_TRUE(first->granted && second->granted);
    // The completion runs off the main thread.
    EXPECT_FALSE(first->onMainThread);

    // After a restart the stored answer holds and no prompt appears.
    testsupport::restart();
    EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::Authorized);
    const auto later = ask();
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(later->done); }));
    EXPECT_TRUE(later->granted);
    EXPECT_EQ(window.findChildren<AlertView *>().size(), 0) << "asked only once";

    // A denied status answers false without a prompt.
    CaptureDevice::setAuthorizationStatus(CaptureDevice::AuthorizationStatus::Denied);
    const auto denied = ask();
    ASSERT_TRUE(kitstest::waitUntil([&] { return bool(denied->done); }));
    EXPECT_FALSE(denied->granted);
}

// The stored answer read as not determined when what stands in its place is no regular file or
// too large; the next answer replaces it.
TEST(CaptureDeviceTest, AStoredAnswerThatIsNoRegularFileOrTooLargeIsNotRead)
{
    const QString path = AppContainer::filePath(QStringLiteral("Library/Privacy/capture.json"));
    for (const testsupport::CraftedFile kind : testsupport::kCraftedFiles) {
        SCOPED_TRACE(testsupport::describe(kind));
        QFile::remove(path);
        // Plants each kind of file that is not regular or is too large, holding an answer that
        // denies video. Had it been read, the status would be Denied, so NotDetermined shows it
        // was not read.
        ASSERT_TRUE(testsupport::plantCrafted(kind, path, CaptureDevice::kMaximumSettingsBytes, R"({"video": "denied"})"));

        testsupport::LogLines log;
        EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::NotDetermined);
        EXPECT_TRUE(log.contains(QStringLiteral("is not read ("))) << log.text().toStdString();
        // Setting a status writes over whatever stood at the path, and the new status then reads
        // back.
        CaptureDevice::setAuthorizationStatus(CaptureDevice::AuthorizationStatus::Authorized);
        EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::Authorized);
    }
}

TEST(PhotoAlbumTest, WritesImageBytesUnderNewNamesAndRefusesOthers)
{
    const QString folder = QDir(testsupport::currentHome()).absoluteFilePath("Pictures");
    // The album's folder comes from this setting.
    Configuration::instance().setValue("picturesFolder", folder);
    EXPECT_EQ(PhotoAlbum::folder(), folder);
    const QByteArray jpeg = encoded(Image::filled(Qt::green, QSizeF(20, 20)), "JPEG");
    const QString first = PhotoAlbum::writeImageData(jpeg);
    const QString second = PhotoAlbum::writeImageData(jpeg);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second) << "the same picture twice gives two files";
    EXPECT_TRUE(first.endsWith(".jpg"));
    const QImage written(first, "JPEG");
    // Decoded from the written file at the original 20 × 20.
    EXPECT_EQ(written.size(), QSize(20, 20)) << "the picture encoded anew";
    EXPECT_TRUE(PhotoAlbum::writeImageData("<html>not a picture</html>").isEmpty());
    EXPECT_TRUE(PhotoAlbum::writeImageData(QByteArray()).isEmpty());
    // Only the two valid writes left files; refused input writes nothing.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// A PNG whose header claims the size, with the header's checksum made right.
QByteArray pngClaiming(const QSize &size)
{
    // The offsets follow the PNG layout. An 8-byte signature and the header chunk's 4-byte length
    // put its type at 12, width at 16 and height at 20, and the chunk's 13 data bytes end at 28.
    QByteArray png = encoded(Image::filled(Qt::blue, QSizeF(8, 8)));
    qToBigEndian<quint32>(size.width(), png.data() + 16);
    qToBigEndian<quint32>(size.height(), png.data() + 20);
    // Bitwise CRC-32 as PNG defines it: start from all ones, fold in each byte low bit first, and
    // invert at the end. 0 - (crc & 1) is all ones only when the low bit is set, so the polynomial
    // is applied just then.
    quint32 crc = 0xffffffff;
    // 17 bytes: the 4-byte chunk type and its 13 data bytes. The checksum goes right after, at
    // offset 29.
    for (char byte : png.mid(12, 17)) { // the chunk type and its data
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    qToBigEndian<quint32>(~crc, png.data() + 29);
    return png;
}

// Only raster pictures that decode within the budget are saved, each encoded anew in its own
// format: what else the bytes carried (scripts, text formats, trailing data) never reaches the album.
TEST(PhotoAlbumTest, SavesOnlyRasterPicturesEncodedAnew)
{
    const QString folder = QDir(testsupport::currentHome()).absoluteFilePath("Pictures");
    Configuration::instance().setValue("picturesFolder", folder);
    // A gradient, so changed pixels are noticed when the saved picture is compared.
    QImage picture(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 30, 128));
    }
    const QByteArray png = encoded(picture, "PNG");
    // The smallest GIF: one white pixel (Qt reads GIF but cannot write it).
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString saved; // the file's extension; empty: refused
        QSize size;
        bool samePixels;
    };
    // The 10 MB of junk must not reach the saved file. JPEG and WebP are lossy, so only their size
    // is checked. Text formats, the SVG with scripts, the PNG claiming 900 million pixels, the cut
    // JPEG and text that begins like a bitmap are all refused.
    const Case cases[] = {
        {"PNG with 10 MB of junk after it", png + QByteArray(10 * 1024 * 1024, 'j'), "png", {8, 8}, true},
        {"JPEG", encoded(picture, "JPEG"), "jpg", {8, 8}, false},
        {"GIF, saved as PNG", gif, "png", {1, 1}, true},
        {"WebP", encoded(picture, "WEBP"), "webp", {8, 8}, false},
        {"BMP", encoded(picture, "BMP"), "bmp", {8, 8}, true},
        {"SVG with scripts", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" onload="alert(1)">)svg"
                             R"svg(<script>alert(2)</script><rect width="8" height="8"/></svg>)svg", {}, {}, false},
        {"XPM text", "/* XPM */\nstatic char *x[] = {\"2 2 2 1\", \"a c #000000\", \"b c #ffffff\", \"ab\", \"ba\"};\n", {}, {}, false},
        {"PBM text", "P1\n2 2\n0 1\n1 0\n", {}, {}, false},
        {"a PNG claiming 30000 x 30000 pixels", pngClaiming({30000, 30000}), {}, {}, false},
        {"a JPEG cut off after its header", encoded(picture, "JPEG").left(20), {}, {}, false},
        {"BM and text", "BM is a text, not a bitmap", {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PhotoAlbum::writeImageData(c.bytes);
        if (c.saved.isEmpty()) {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).suffix(), c.saved);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Under 4096 bytes shows that only the picture was written, without the junk.
        EXPECT_LT(bytes.size(), 4096) << "nothing but the picture";
        // The saved bytes must really be in the format their suffix names; "jpg" files sniff as
        // "jpeg".
        EXPECT_EQ(PictureFormat::sniff(bytes), c.saved == "jpg" ? "jpeg" : c.saved.toLatin1());
        const QImage saved = QImage::fromData(bytes);
        EXPECT_EQ(saved.size(), c.size);
        // Pixels are compared only for the 8 × 8 lossless cases; the GIF is 1 × 1.
        if (c.samePixels && c.size == picture.size()) {
            EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture);
        }
    }
    // Five saved: PNG, JPEG, the GIF as PNG, WebP and BMP.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 5);
}

} // namespace
