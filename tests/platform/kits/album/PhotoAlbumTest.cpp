// What a saved picture keeps of the bytes it came from, and where the saving runs.
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/album/PhotoAlbum.h"
#include "platform/kits/images/PictureDecodeWorker.h"
#include "platform/kits/scanning/BudgetedWorker.h"
#include "support/CraftedPictures.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace platform;

namespace {

QString usePicturesFolder()
{
    const QString folder = QDir(testsupport::currentHome()).absoluteFilePath("Pictures");
    Configuration::instance().setValue("picturesFolder", folder);
    return folder;
}

QImage gradient()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 15, y * 15, 128));
    }
    return picture;
}

// A picture in the format carrying text fields as the format keeps them: a JPEG's comment, PNG
// text chunks.
QByteArray withText(const char *format, const QMap<QString, QString> &texts)
{
    QImage picture = gradient();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        picture.setText(it.key(), it.value());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

// Four flat colours, one to a quarter of 16 x 16 pixels: a JPEG keeps each but near the edges.
QImage colourPatches()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 60, 40), qRgb(40, 180, 90), qRgb(60, 80, 200), qRgb(230, 210, 60)};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    }
    return picture;
}

// The largest difference in one colour channel between the middles of two pictures' patches.
int largestPatchDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (const QPoint at : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)}) {
        const QRgb p = a.pixel(at);
        const QRgb q = b.pixel(at);
        largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
    return largest;
}

QStringList textKeysOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.textKeys();
}

} // namespace

TEST(PhotoAlbumTest, SavedPicturesCarryNoTextFields)
{
    usePicturesFolder();
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"JPEG with a comment", withText("jpeg", {{"Description", "taken at 12 Home Street by Wang"}})},
        {"PNG with text chunks", withText("png", {{"Author", "Wang"}, {"Comment", "home address"}, {"Title", "t"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(textKeysOf(c.bytes).isEmpty()) << "the fixture carries text";
        const QString path = PhotoAlbum::writeImageData(c.bytes);
        ASSERT_FALSE(path.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        EXPECT_EQ(textKeysOf(saved), QStringList());
        EXPECT_FALSE(saved.contains("Wang"));
        EXPECT_EQ(QImage::fromData(saved).size(), gradient().size());
    }
}

// A saved picture carries no colour profile: pixels in a wide-gamut space are saved as the same
// colours in sRGB, the space that a picture without a profile is shown in.
TEST(PhotoAlbumTest, WideGamutPicturesAreSavedAsSrgbPixels)
{
    usePicturesFolder();
    const struct
    {
        const char *name;
        QColorSpace::NamedColorSpace space;
        const char *format;
        int tolerance; // of the album's encoding
    } cases[] = {
        {"Display P3 PNG", QColorSpace::DisplayP3, "png", 0},
        {"Adobe RGB JPEG", QColorSpace::AdobeRgb, "jpeg", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = colourPatches();
        picture.setColorSpace(c.space);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, c.format).write(picture));
        const QImage sent = QImage::fromData(bytes);
        ASSERT_EQ(sent.colorSpace(), QColorSpace(c.space)) << "the fixture carries its profile";
        const QImage expected = sent.convertedToColorSpace(QColorSpace::SRgb);
        ASSERT_GT(largestPatchDifference(sent, expected), 4 * c.tolerance + 4) << "sRGB shows these colours with other numbers";

        const QString path = PhotoAlbum::writeImageData(bytes);
        ASSERT_FALSE(path.isEmpty());
        const QImage saved(path);
        EXPECT_TRUE(!saved.colorSpace().isValid() || saved.colorSpace() == QColorSpace(QColorSpace::SRgb));
        ASSERT_EQ(saved.size(), expected.size());
        EXPECT_LE(largestPatchDifference(saved, expected), c.tolerance);
    }
}

// The decoding, encoding and writing run on a background thread (the album's log lines are
// written where its work runs); the answer comes back on the main thread after the call returned.
TEST(PhotoAlbumTest, SavingRunsOffTheMainThreadAndAnswersOnIt)
{
    const QString folder = usePicturesFolder();
    QMutex mutex;
    QList<QThread *> workThreads;
    const int sink = Log::addSink([&](const QString &line) {
        if (!line.startsWith(QLatin1String("Photo album:")))
            return;
        QMutexLocker lock(&mutex);
        workThreads << QThread::currentThread();
    });
    const QByteArray jpeg = withText("jpeg", {});
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool saved;
    } cases[] = {
        {"a picture", jpeg, true},
        {"a picture cut off after its header", jpeg.left(20), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> answer;
        QThread *answeredOn = nullptr;
        QObject context;
        PhotoAlbum::saveImageData(c.bytes, &context, [&](const QString &path) {
            answer = path;
            answeredOn = QThread::currentThread();
        });
        EXPECT_FALSE(answer.has_value()) << "answered only after the call returned";
        ASSERT_TRUE(kitstest::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answeredOn, QThread::currentThread());
        EXPECT_EQ(!answer->isEmpty(), c.saved);
        QMutexLocker lock(&mutex);
        ASSERT_FALSE(workThreads.isEmpty());
        for (QThread *thread : std::as_const(workThreads))
            EXPECT_NE(thread, QThread::currentThread());
        workThreads.clear();
    }
    Log::removeSink(sink);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// A picture that keeps its decoder busy for minutes (24 megapixels, within the album's bound) is
// given up on at the budget: the save fails with its line and writes nothing, its decoding really
// ends, and a good picture saves right after.
TEST(PhotoAlbumTest, APictureThatKeepsItsDecoderBusyIsNotSavedPastTheBudget)
{
    const QString folder = usePicturesFolder();
    const QByteArray busy = testsupport::repeatedScansJpeg({4000, 6000}, 20000);
    ASSERT_FALSE(busy.isEmpty());
    std::optional<QString> answer;
    QObject context;
    testsupport::LogLines log;
    PhotoAlbum::saveImageData(busy, &context, [&](const QString &path) { answer = path; });
    Clock::advance(PictureDecodeWorker::TimeBudgetSeconds);
    ASSERT_TRUE(kitstest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isEmpty());
    EXPECT_TRUE(log.contains("not decoded within")) << log.text().toStdString();
    EXPECT_TRUE(kitstest::waitUntil([] { return BudgetedWorker::runningThreads() == 0; })) << "the decoding really ends";

    answer.reset();
    PhotoAlbum::saveImageData(withText("jpeg", {}), &context, [&](const QString &path) { answer = path; });
    ASSERT_TRUE(kitstest::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(*answer).fileName()});
}

// What a viewer watching the Pictures folder sees: a saved picture appears under its name all
// written (linked or moved there), never created empty there and then written; nothing else stays.
TEST(PhotoAlbumTest, ASavedPictureAppearsUnderItsNameOnlyOnceWritten)
{
    const QString folder = usePicturesFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE), 0);

    const QString path = PhotoAlbum::writeImageData(withText("png", {}));
    ASSERT_FALSE(path.isEmpty());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    QList<quint32> seen; // what happened under the picture's name
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0 && name == event->name)
                seen << event->mask;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_EQ(seen.size(), 1) << "the name appeared once and was not written under it";
    EXPECT_TRUE(seen.first() & (IN_CREATE | IN_MOVED_TO));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()}) << "no hidden file stays";
}
