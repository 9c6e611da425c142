// The web home's native services in the real engine: the location answer, the camera checks
// before the scanner, scan results reaching the page (camera and album), and saving a page
// image by a long press.
#include "WebHomeFixture.h"

#include "app/web/LocationAnswer.h"
#include "app/web/WCQRCodeScanningVC.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueScheduler.h"
#include "platform/kits/album/AlbumManager.h"
#include "platform/kits/scanning/CaptureDevice.h"
#include "platform/kits/location/LocationError.h"
#include "platform/kits/album/PhotoAlbum.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"
#include "platform/web/LongPressRecognizer.h"
#include "support/CodePictures.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <atomic>
#include <optional>

using platform::CaptureDevice;
using platform::Clock;
using webapptest::evaluate;

namespace {

// Invalid JSON gives an empty object, so the field checks fail instead of crashing.
QJsonObject jsonObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A log sink for as long as it lives.
class ScopedSink
{
public:
    // Registers the sink and keeps the id that the destructor uses to remove it.
    explicit ScopedSink(std::function<void(const QString &)> sink)
        : m_id(platform::Log::addSink(std::move(sink)))
    {
    }
    ~ScopedSink() { platform::Log::removeSink(m_id); }

private:
    int m_id;
};

// Holds the main queue's work (not the event loop's other events) while it lives.
class HeldMainQueue
{
public:
    // Each hold is paired with one release in the destructor. Copying is deleted so a release can
    // never run twice.
    HeldMainQueue() { platform::MainQueueScheduler::instance().hold(); }
    ~HeldMainQueue() { platform::MainQueueScheduler::instance().release(); }
    HeldMainQueue(const HeldMainQueue &) = delete;
    HeldMainQueue &operator=(const HeldMainQueue &) = delete;
};

// The district and street hold stray spaces. The expected address shows they are removed, both
// inside and around each part.
platform::ReGeocode beijing()
{
    platform::ReGeocode address;
    address.country = "中国";
    address.province = "北京市";
    address.city = "北京市";
    address.district = "东城 区";
    address.street = " 东长安 街 ";
    address.AOIName = "天安门广场";
    return address;
}

TEST(LocationAnswerTest, CodeMessageAndDataFollowWhatCameBack)
{
    const platform::Location here{39.9087, 116.3975, 5, {}};
    const platform::Error failed = platform::LocationError::make(platform::LocationError::ReGeocodeFailed);
    const platform::Error timedOut = platform::LocationError::make(platform::LocationError::TimeOut);
    struct Case
    {
        const char *name;
        std::optional<platform::Location> location;
        std::optional<platform::ReGeocode> regeocode;
        std::optional<platform::Error> error;
        QString code;
        QString msg;
        QString addr; // null: no data
    };
    // With a location but no address, the address is built from six missing parts, each written as
    // "(null)".
    const QString nulls = QString("(null)").repeated(6);
    // The code is "-1" only when no location came back. An error alongside a location still
    // answers "200", with the error in the message.
    const Case cases[] = {
        {"location and address", here, beijing(), std::nullopt, "200", "获取成功", "中国北京市北京市东城区东长安街天安门广场"},
        {"location without address", here, std::nullopt, std::nullopt, "200", "获取成功", nulls},
        {"error with a location", here, std::nullopt, failed, "200",
         QString("locError:{3 - %1};").arg(failed.localizedDescription()), nulls},
        {"neither", std::nullopt, std::nullopt, timedOut, "-1", QString("locError:{4 - %1};").arg(timedOut.localizedDescription()),
         QString()},
        {"address without a location", std::nullopt, beijing(), std::nullopt, "200", "获取成功", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = LocationAnswer::text(c.location, c.regeocode, c.error);
        // Checking for a newline plus four spaces before "code" shows the answer is indented JSON,
        // not compact.
        EXPECT_TRUE(text.contains("\n    \"code\"")) << "pretty-printed";
        const QJsonObject answer = jsonObject(text);
        EXPECT_EQ(answer.value("code").toString(), c.code);
        EXPECT_EQ(answer.value("msg").toString(), c.msg);
        const QJsonObject data = answer.value("data").toObject();
        // A null expected address means the answer has no data object, or an empty one.
        if (c.addr.isNull()) {
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        // Coordinates are sent as strings with six decimals, under the key "lontitude" as spelled.
        EXPECT_EQ(data.value("latitude").toString(), "39.908700");
        EXPECT_EQ(data.value("lontitude").toString(), "116.397500");
        EXPECT_EQ(data.value("addr").toString(), c.addr);
    }
}

// Whatever the address parts and the error text hold, the page's answer and every log line stay
// a few kilobytes: each is cut to the geocoder's part limit.
TEST(LocationAnswerTest, HugeAddressPartsAndErrorTextsStayBounded)
{
    testsupport::LogLines log;
    platform::ReGeocode huge = beijing();
    // The street is 7,000,000 characters and the error text 1,000,000. Each is cut to the
    // geocoder's part limit, so the address keeps exactly MaximumPartLength street characters.
    huge.street = QString(7'000'000, u'街');
    const platform::Error failed = platform::LocationError::make(platform::LocationError::ReGeocodeFailed, QString(1'000'000, u'x'));
    const QString text = LocationAnswer::text(platform::Location{39.9087, 116.3975, 5, {}}, huge, failed);
    EXPECT_LT(text.size(), 4096);
    const QJsonObject answer = jsonObject(text);
    EXPECT_EQ(answer.value("data").toObject().value("addr").toString(),
              "中国北京市北京市东城区" + QString(platform::ReGeocode::MaximumPartLength, u'街') + "天安门广场");
    EXPECT_TRUE(answer.value("msg").toString().endsWith(QString(20, u'x') + "};"));
    // The answer is also logged, and no logged line may grow past the same bound.
    EXPECT_TRUE(log.contains("onGetBDLocation: {"));
    for (const QString &line : log.lines)
        EXPECT_LT(line.size(), 4096);
}

QByteArray nmeaFix()
{
    // Builds one NMEA sentence. The checksum XORs every character of the body and is written as
    // two upper-case hex digits, so a sum of 0x5 gives "05".
    auto sentence = [](const QByteArray &body) {
        quint8 sum = 0;
        for (char c : body)
            sum ^= quint8(c);
        return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
    };
    // The latitude 3954.5400 N is 39 degrees plus 54.54 minutes, which is 39.909. That is the
    // value the location test expects.
    return sentence("GPRMC,083559.00,A,3954.5400,N,11623.7800,E,0.0,0.0,141226,,,A");
}

// Encodes an image as PNG into memory, for serving as a page resource and for building data
// addresses.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class NativeServicesTest : public WebHomeTest
{
protected:
    // Saved pictures go into a Pictures folder under the test's home, which is set in the
    // configuration before any save.
    void SetUp() override
    {
        WebHomeTest::SetUp();
        picturesFolder = QDir(testsupport::currentHome()).absoluteFilePath("Pictures");
        platform::Configuration::instance().setValue("picturesFolder", picturesFolder);
    }

    // The controller the home presents, once it is there.
    template<typename T>
    T *waitForPresented()
    {
        // qobject_cast gives null for any other kind of controller, so the wait lasts until a T is
        // presented. It returns null if the wait gives up.
        T *found = nullptr;
        webapptest::waitFor([&] {
            found = qobject_cast<T *>(home->presentedViewController());
            return found != nullptr;
        });
        return found;
    }

    // Animated dismissals run on the manual clock.
    bool waitUntilNothingPresented()
    {
        Clock::advance(1);
        return webapptest::waitFor([&] { return home->presentedViewController() == nullptr; });
    }

    QString picturesFolder;
};

TEST_F(NativeServicesTest, GetBDLocationAnswersThePageWithTheLocationAndItsAddress)
{
    // The NMEA file becomes the location source, and the canned geocoder reply supplies the
    // address parts.
    const QString nmea = QDir(testsupport::currentHome()).absoluteFilePath("position.nmea");
    QFile file(nmea);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(nmeaFix());
    file.close();
    testsupport::TestHttpServer geocoder;
    geocoder.setReply(testsupport::CannedReply::json(
        R"({"name":"天安门 广场","address":{"road":"东长安街","city_district":"东城区","city":"北京市","state":"北京市","country":"中国"}})"));
    platform::Configuration::instance().setValue(AppConfig::LocationSource, nmea);
    platform::Configuration::instance().setValue(AppConfig::ReverseGeocodingURL, geocoder.baseUrl() + "reverse");
    showHome();

    send("getBDLocation");
    ASSERT_TRUE(webapptest::waitFor([&] { return webapptest::received(web()).contains("onGetBDLocation"); }));
    // received() returns every message sent to the page so far, as a JSON array. The location
    // answer is itself a JSON string nested under data.result.
    const QJsonArray received = QJsonDocument::fromJson(webapptest::received(web()).toUtf8()).array();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject answer = jsonObject(received.first().toObject().value("data").toObject().value("result").toString());
    EXPECT_EQ(answer.value("code").toString(), "200");
    EXPECT_EQ(answer.value("msg").toString(), "获取成功");
    EXPECT_EQ(answer.value("data").toObject().value("latitude").toString(), "39.909000");
    // The geocoder's "天安门 广场" loses its space, and the parts are joined from country down to the
    // place name.
    EXPECT_EQ(answer.value("data").toObject().value("addr").toString(), "中国北京市北京市东城区东长安街天安门广场");
}

// The scanner goes onto the top screen, which on a loaded machine may still be the camera
// prompt on its way out: look along the whole chain of presented screens.
bool scannerPresentedFrom(platform::ViewController *screen)
{
    // Walks presented controllers one after another until the chain ends or a scanner is found.
    for (platform::ViewController *shown = screen->presentedViewController(); shown; shown = shown->presentedViewController())
        if (qobject_cast<WCQRCodeScanningVC *>(shown))
            return true;
    return false;
}

TEST_F(NativeServicesTest, CameraChecksDecideBetweenAlertsAndTheScanner)
{
    enum class Shown { Nothing, NoCameraAlert, SettingsAlert, Scanner };
    struct Case
    {
        const char *name;
        bool camera;
        CaptureDevice::AuthorizationStatus status;
        int promptAnswer; // -1: no prompt expected; else the prompt's button
        Shown shown;
        const char *logged;
    };
    // The settings hint names the app's display name, so the expected text is built from it.
    const QString settings = QString("请去-> [设置 - 隐私 - 相机 - %1] 打开访问开关").arg(QGuiApplication::applicationDisplayName());
    // Each case sets whether a camera exists and the stored permission. For a first-time prompt,
    // promptAnswer picks button 0 to refuse or 1 to grant.
    const Case cases[] = {
        {"no camera", false, CaptureDevice::AuthorizationStatus::Authorized, -1, Shown::NoCameraAlert, nullptr},
        {"restricted", true, CaptureDevice::AuthorizationStatus::Restricted, -1, Shown::Nothing, "因为系统原因, 无法访问相册"},
        {"denied", true, CaptureDevice::AuthorizationStatus::Denied, -1, Shown::SettingsAlert, nullptr},
        {"authorised", true, CaptureDevice::AuthorizationStatus::Authorized, -1, Shown::Scanner, nullptr},
        {"asked and refused", true, CaptureDevice::AuthorizationStatus::NotDetermined, 0, Shown::Nothing, "用户第一次拒绝了访问相机权限"},
        {"asked and granted", true, CaptureDevice::AuthorizationStatus::NotDetermined, 1, Shown::Scanner, "用户第一次同意了访问相机权限"},
    };
    showHome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        webapptest::LogLines log;
        // Whether the scanner was shown when the line was written, on the thread that wrote it.
        std::atomic_bool scannerShownAtTheLine = false;
        // The sink may run on the thread that writes the line, which is why the flag is atomic. It
        // records whether the scanner was already presented when the expected line appeared.
        const ScopedSink sink([&](const QString &line) {
            if (c.logged && line.contains(c.logged))
                scannerShownAtTheLine = scannerPresentedFrom(home);
        });
        std::optional<HeldMainQueue> heldMainQueue;
        CaptureDevice::setVideoDevicePresence(c.camera);
        CaptureDevice::setAuthorizationStatus(c.status);
        send("scanQrCode");
        if (c.promptAnswer >= 0) {
            ASSERT_TRUE(webapptest::waitFor([&] { return !shownAlerts().isEmpty(); }));
            EXPECT_EQ(shownAlerts().first()->title(), CaptureDevice::promptTitle());
            // No main-queue work runs until the answer is logged: only a presentation handed over
            // synchronously can come before the line.
            heldMainQueue.emplace();
            shownAlerts().first()->clickButtonAtIndex(c.promptAnswer);
        }
        if (c.logged) {
            ASSERT_TRUE(log.waitFor(c.logged));
            EXPECT_EQ(scannerShownAtTheLine.load(), c.shown == Shown::Scanner) << "a granted access shows the scanner before it is logged";
        }
        // The queue is released before the presentation checks below, so any held presentation can
        // now run.
        heldMainQueue.reset();
        switch (c.shown) {
        case Shown::Nothing:
            // Advancing the clock by zero runs work due now, so anything about to be presented
            // would be there before the null check.
            Clock::advance(0);
            EXPECT_EQ(home->presentedViewController(), nullptr);
            break;
        case Shown::NoCameraAlert:
        case Shown::SettingsAlert: {
            auto *alert = waitForPresented<platform::AlertController>();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "温馨提示");
            EXPECT_EQ(alert->message(), c.shown == Shown::NoCameraAlert ? QString("未检测到您的摄像头") : settings);
            ASSERT_EQ(alert->actions().size(), 1);
            EXPECT_EQ(alert->actions().first().title, "确定");
            alert->tapAction(0);
            break;
        }
        case Shown::Scanner: {
            auto *scanner = waitForPresented<WCQRCodeScanningVC>();
            ASSERT_TRUE(scanner);
            scanner->close();
            break;
        }
        }
        // Each case must leave nothing presented, or the next scanQrCode would present over a
        // leftover screen.
        ASSERT_TRUE(waitUntilNothingPresented());
    }
    // The last case grants access, and that answer is kept as Authorized.
    EXPECT_EQ(CaptureDevice::authorizationStatus(), CaptureDevice::AuthorizationStatus::Authorized)
        << "the granted answer is kept";
}

TEST_F(NativeServicesTest, ScanResultsFromTheCameraAndTheAlbumReachThePage)
{
    CaptureDevice::setVideoDevicePresence(true);
    CaptureDevice::setAuthorizationStatus(CaptureDevice::AuthorizationStatus::Authorized);
    const QString qrFile = QDir(testsupport::currentHome()).absoluteFilePath("qr.png");
    const QString eanFile = QDir(testsupport::currentHome()).absoluteFilePath("ean.png");
    ASSERT_TRUE(testsupport::qrPicture("https://school.example/活动/42").save(qrFile));
    ASSERT_TRUE(testsupport::ean13Picture("4006381333931").save(eanFile));
    showHome();

    struct Case
    {
        const char *name;
        std::function<void(WCQRCodeScanningVC *)> scan;
        QString expected;
    };
    // Replaces the album picker with one that picks the given file at once. The scanner's right
    // bar button then reads the chosen picture.
    auto album = [](const QString &path) {
        return [path](WCQRCodeScanningVC *scanner) {
            platform::AlbumManager::setPicker([path](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
            scanner->rightBarButtonItenAction();
        };
    };
    const Case cases[] = {
        {"camera", [](WCQRCodeScanningVC *) { platform::ScanManager::shared()->processFrame(testsupport::qrPicture("camera text")); },
         "camera text"},
        {"album QR code", album(qrFile), "https://school.example/活动/42"},
        {"album EAN-13", album(eanFile), "4006381333931"},
    };
    QStringList expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send("scanQrCode");
        WCQRCodeScanningVC *scanner = waitForPresented<WCQRCodeScanningVC>();
        ASSERT_TRUE(scanner);
        // Runs work due now on the manual clock before the scan is fed in.
        Clock::advance(0);
        c.scan(scanner);
        // The code is read on a worker: the screen starts closing with the answer, not before.
        expected.append(QString(R"({"name":"onQrResult2H5","data":{"result":"%1"}})").arg(c.expected));
        ASSERT_TRUE(webapptest::waitFor([&] { return webapptest::received(web()) == "[" + expected.join(',') + "]"; }))
            << webapptest::received(web()).toStdString();
        ASSERT_TRUE(waitUntilNothingPresented());
    }
    EXPECT_FALSE(platform::ScanManager::shared()->isRunning()) << "the camera stops with the result";
    EXPECT_EQ(platform::ScanManager::shared()->lastSoundName(), WCQRCodeScanningVC::ScanSoundName);
}

TEST_F(NativeServicesTest, LongPressOnAPageImageSavesItIntoThePicturesFolder)
{
    // The served PNG has a script appended after its data. A saved file without it shows the
    // picture was re-encoded instead of copied byte for byte.
    const QImage image = platform::Image::filled(QColor(200, 40, 40), QSizeF(40, 30));
    const QByteArray picture = png(image) + "<script>trailing()</script>";
    site.addPage("/site/pic.png", picture);
    site.addPage("/site/images.html",
                 webapptest::bridgePage("images", "<img id='pic' src='/site/pic.png' width='100' height='80' "
                                                  "style='position:absolute;left:10px;top:10px'>"
                                                  "<p style='position:absolute;left:10px;top:200px;margin:0'>只是文字</p>"));
    showHome();
    markCurrentPage();
    web()->load(QUrl(site.url("/site/images.html")));
    ASSERT_TRUE(waitForPage("images"));
    ASSERT_TRUE(webapptest::waitForScript(web(), "document.getElementById('pic').complete"));

    // A long press lasts half a second on the manual clock. Evaluating "0" waits for a round trip,
    // so the page's element lookup has answered before the last clock step runs its handling.
    auto longPressAt = [&](const QPointF &point) {
        home->longPress()->touchBegan(point);
        Clock::advance(0.5);
        home->longPress()->touchEnded();
        evaluate(web(), "0"); // the element lookup has come back
        Clock::advance(0);
    };
    // Saving is off until the page asks for it, so a press on the image shows nothing.
    longPressAt({50, 50});
    EXPECT_EQ(home->presentedViewController(), nullptr) << "saving is off";

    send("setLongClickSaveImg", R"({"able":1})");
    ASSERT_TRUE(webapptest::waitFor([&] { return home->longClickSaveImgAble(); }));
    // The point (40, 205) falls on the paragraph placed at top 200, not on the image.
    longPressAt({40, 205});
    EXPECT_EQ(home->presentedViewController(), nullptr) << "text has no image to save";

    // The point (50, 50) lies inside the image, which covers 10 to 110 across and 10 to 90 down.
    // The press brings up a two-action sheet with no title.
    longPressAt({50, 50});
    auto *sheet = waitForPresented<platform::AlertController>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), platform::AlertController::Style::ActionSheet);
    EXPECT_TRUE(sheet->title().isNull());
    ASSERT_EQ(sheet->actions().size(), 2);
    EXPECT_EQ(sheet->actions().at(0).title, "取消");
    EXPECT_EQ(sheet->actions().at(1).title, "保存图片");
    webapptest::LogLines log;
    sheet->tapAction(1);

    ASSERT_TRUE(log.waitFor("Photo album: saved a picture as")) << log.text().toStdString();
    ASSERT_EQ(QDir(picturesFolder).entryList(QDir::Files).size(), 1);
    const QString saved = QDir(picturesFolder).absoluteFilePath(QDir(picturesFolder).entryList(QDir::Files).first());
    EXPECT_TRUE(saved.endsWith(".png"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("<script>")) << "the picture is saved encoded anew, without what trailed it";
    // Pixels are compared in one RGB format, so differences in format or alpha cannot fail the
    // check.
    EXPECT_EQ(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

// Pages make posters and codes as data: pictures; they are saved as web ones are, base64 or
// percent-encoded.
TEST_F(NativeServicesTest, DataPicturesAreSavedIntoThePicturesFolder)
{
    const QImage image = platform::Image::filled(QColor(30, 120, 200), QSizeF(12, 9));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    const struct
    {
        const char *name;
        QString address;
        const char *suffix;
    } cases[] = {
        {"base64 PNG", "data:image/png;base64," + png(image).toBase64(), ".png"},
        {"percent-encoded BMP", "data:image/bmp," + bmp.toPercentEncoding(), ".bmp"},
    };
    showHome();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        webapptest::LogLines log;
        home->saveImageToDiskWithUrl(c.address);
        ASSERT_TRUE(log.waitFor("Photo album: saved a picture as")) << log.text().toStdString();
        // The saved file's name is the last space-separated word of the log line.
        const QString name = log.lines.filter("Photo album: saved a picture as ").first().section(' ', -1);
        EXPECT_TRUE(name.endsWith(c.suffix));
        EXPECT_EQ(QImage(QDir(picturesFolder).absoluteFilePath(name)).convertToFormat(QImage::Format_RGB32),
                  image.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(NativeServicesTest, ImageSavingRefusesOtherSchemesTooLargeAndNonImages)
{
    site.addPage("/site/notes.html", "<html><body>not an image</body></html>");
    // Both sizes sit just past 20 MiB. The base64 payload decodes to three bytes more than that.
    site.addPage("/site/huge.png", QByteArray(20 * 1024 * 1024 + 1, 'x'));
    showHome();
    const QByteArray tooLarge = QByteArray(20 * 1024 * 1024 + 3, 'x').toBase64();
    // Each address is refused for its own reason, matched by part of the log line it writes. These
    // cover the wrong scheme, a PNG payload refused, a non-image type, bad base64, oversized data,
    // a non-image page and an oversized download.
    const std::pair<QString, const char *> cases[] = {
        {"file:///etc/hostname", "not an http, https or data address"},
        {"data:image/png;base64,iVBORw0KGgo=", "refused a png picture"},
        {"data:text/plain,not%20an%20image", "that are no image"},
        {"data:image/png;base64,not*base64", "does not decode"},
        {"data:image/png;base64," + tooLarge, "carries more than"},
        {site.url("/site/notes.html"), "that are no image"},
        {site.url("/site/huge.png"), "exceeds the maximum size"},
    };
    for (const auto &[address, logged] : cases) {
        SCOPED_TRACE(address.left(100).toStdString());
        webapptest::LogLines log;
        home->saveImageToDiskWithUrl(address);
        EXPECT_TRUE(log.waitFor(logged)) << log.text().toStdString();
    }
    // None of the refused addresses may leave a file behind.
    EXPECT_TRUE(QDir(picturesFolder).entryList(QDir::Files).isEmpty());
}

} // namespace
