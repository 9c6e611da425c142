#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/kits/images/ImageLoader.h"
#include "platform/kits/images/PictureDecodeWorker.h"
#include "platform/kits/scanning/BudgetedWorker.h"
#include "support/CraftedFiles.h"
#include "support/CraftedPictures.h"
#include "support/LogLines.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::CannedReply;
using testsupport::TestHttpServer;

namespace {

QByteArray pngOf(QColor colour)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An object that shows an image, as a view would.
class Shown : public QObject
{
public:
    QList<QColor> colours; // the top-left pixel of every image set, in order
    bool done = false;
    bool loaded = false;

    void load(ImageLoader &loader, const QString &address, const QImage &placeholder)
    {
        loader.loadImage(this, address, placeholder,
                         [this](const QImage &image) { colours << (image.isNull() ? QColor() : image.pixelColor(0, 0)); },
                         [this](const QImage &, bool ok) { done = true; loaded = ok; });
    }
};

class ImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        placeholder.fill(Qt::gray);
        server.setHandler([](const testsupport::ReceivedRequest &request) {
            if (request.path() == "/red.png")
                return CannedReply{200, "image/png", pngOf(Qt::red), {}, false};
            if (request.path() == "/blue.png")
                return CannedReply{200, "image/png", pngOf(Qt::blue), {}, false};
            if (request.path() == "/moved.png")
                return CannedReply{302, "text/plain", "", {{"Location", "/red.png"}}, false};
            if (request.path() == "/away.png")
                return CannedReply{302, "text/plain", "", {{"Location", request.url.query().toLatin1()}}, false};
            if (request.path() == "/garbage.png")
                return CannedReply{200, "image/png", "not an image at all", {}, false};
            if (request.path() == "/busy.jpg") // 5400 x 6000 pixels, under every size bound
                return CannedReply{200, "image/jpeg", testsupport::repeatedScansJpeg({5400, 6000}, 20000), {}, false};
            if (request.path() == "/huge.png") // a valid image followed by more than 10 MB
                return CannedReply{200, "image/png", pngOf(Qt::red) + QByteArray(11 * 1024 * 1024, '\0'), {}, false};
            return CannedReply{404, "text/plain", "missing", {}, false};
        });
    }

    QString address(const char *path) const { return server.baseUrl() + path; }

    TestHttpServer server;
    ImageLoader loader;
    QImage placeholder{4, 4, QImage::Format_ARGB32};
};

} // namespace

TEST_F(ImageLoaderTest, PlaceholderFirstThenTheImageWhichLaterLoadsTakeFromTheCaches)
{
    Shown first;
    first.load(loader, address("red.png"), placeholder);
    EXPECT_EQ(first.colours, QList<QColor>({Qt::gray})) << "the placeholder shows at once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done; }));
    EXPECT_TRUE(first.loaded);
    EXPECT_EQ(first.colours, QList<QColor>({Qt::gray, Qt::red}));

    const QStringList files = QDir(ImageLoader::cacheDirectory()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFile(ImageLoader::cacheDirectory() + "/" + files.first()).permissions() & 0x0077, 0) << "owner-only file";

    Shown second; // memory hit: no request, the image at once
    second.load(loader, address("red.png"), placeholder);
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.colours, QList<QColor>({Qt::gray, Qt::red}));

    ImageLoader afterRestart; // disk hit
    Shown third;
    third.load(afterRestart, address("red.png"), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return third.done; }));
    EXPECT_TRUE(third.loaded);
    EXPECT_EQ(third.colours, QList<QColor>({Qt::gray, Qt::red}));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ImageLoaderTest, FailedLoadsKeepThePlaceholderAndAreLoggedNotCached)
{
    QStringList lines;
    const int sink = Log::addSink([&](const QString &line) { lines << line; });
    for (const char *path : {"garbage.png", "missing.png", "huge.png"}) {
        Shown shown;
        shown.load(loader, address(path), placeholder);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown.done; })) << path;
        EXPECT_FALSE(shown.loaded) << path;
        EXPECT_EQ(shown.colours, QList<QColor>({Qt::gray})) << path;
        EXPECT_TRUE(loader.cachedImage(address(path)).isNull()) << path;
    }
    Shown local;
    local.load(loader, "file:///etc/passwd", placeholder);
    EXPECT_TRUE(local.done);
    EXPECT_FALSE(local.loaded);
    Log::removeSink(sink);
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(lines.filter("ImageLoader").size(), 4) << lines.join("\n").toStdString();
}

// A cache file replaced by what no load could have written is dropped with a line, and the
// image comes from the server again.
TEST_F(ImageLoaderTest, ACacheFileThatIsNoRegularFileOrTooLargeIsDroppedAndLoadedAgain)
{
    Shown first;
    first.load(loader, address("red.png"), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done; }));
    const QStringList cached = QDir(ImageLoader::cacheDirectory()).entryList(QDir::Files);
    ASSERT_EQ(cached.size(), 1);
    const QString path = QDir(ImageLoader::cacheDirectory()).filePath(cached.first());
    for (const testsupport::CraftedFile kind : testsupport::kCraftedFiles) {
        SCOPED_TRACE(testsupport::describe(kind));
        QFile::remove(path);
        ASSERT_TRUE(testsupport::plantCrafted(kind, path, ImageLoader::kMaximumImageBytes, pngOf(Qt::blue)));
        loader.clearMemory();

        testsupport::LogLines log;
        Shown again;
        again.load(loader, address("red.png"), placeholder);
        ASSERT_TRUE(testsupport::waitUntil([&] { return again.done; }));
        EXPECT_TRUE(log.contains(QStringLiteral("is not read ("))) << log.text().toStdString();
        EXPECT_EQ(again.colours, QList<QColor>({Qt::gray, Qt::red}));
        EXPECT_TRUE(QFileInfo(path).isFile()) << "cached anew";
    }
}

TEST_F(ImageLoaderTest, OnlyTheLatestLoadOfATargetSetsItsImage)
{
    Shown shown;
    shown.load(loader, address("red.png"), placeholder);
    shown.load(loader, address("blue.png"), placeholder);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.done && !loader.cachedImage(address("red.png")).isNull(); }));
    EXPECT_EQ(shown.colours.last(), QColor(Qt::blue));
    EXPECT_FALSE(shown.colours.contains(QColor(Qt::red)));

    // A target destroyed while its load runs is left alone; another waiting for the same
    // address is still served by the one request.
    auto gone = std::make_unique<Shown>();
    Shown stays;
    gone->load(loader, address("missing.png"), placeholder);
    stays.load(loader, address("missing.png"), placeholder);
    gone.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stays.done; }));
    EXPECT_EQ(server.requests().size(), 3);
}

// A picture moved within its host still loads. One moved to another origin does not: the
// request would take the first host's cookies (the portal's session, say) along.
TEST_F(ImageLoaderTest, FollowsARedirectOnlyWithinTheOrigin)
{
    TestHttpServer elsewhere;
    elsewhere.setReply(CannedReply{200, "image/png", pngOf(Qt::blue), {}, false});
    Shown moved;
    moved.load(loader, address("moved.png"), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return moved.done; }));
    EXPECT_TRUE(moved.loaded);
    EXPECT_EQ(moved.colours.last(), QColor(Qt::red));

    Shown away;
    away.load(loader, address("away.png?") + elsewhere.baseUrl() + "blue.png", placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return away.done; }));
    EXPECT_FALSE(away.loaded);
    EXPECT_EQ(away.colours, QList<QColor>({Qt::gray}));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// A picture that keeps its decoder busy for minutes, fresh from the network or from the disk
// cache, is given up on at the budget: it is not loaded, no copy of it is kept to be met again at
// the next start, and the main thread went on meanwhile. A good picture loads right after.
TEST_F(ImageLoaderTest, APictureThatKeepsItsDecoderBusyIsGivenUpOnAtTheBudget)
{
    const auto givenUp = [&](ImageLoader &with, const QString &from) {
        Shown shown;
        shown.load(with, from, placeholder);
        // Its decoding has started, in the code reader's helper: the clock's budget ends it.
        EXPECT_TRUE(testsupport::waitUntil([] { return BudgetedWorker::runningThreads() == 1; }));
        EXPECT_FALSE(shown.done);
        Clock::advance(PictureDecodeWorker::TimeBudgetSeconds);
        EXPECT_TRUE(shown.done);
        EXPECT_FALSE(shown.loaded);
        EXPECT_EQ(shown.colours, QList<QColor>({Qt::gray}));
        EXPECT_TRUE(testsupport::waitUntil([] { return BudgetedWorker::runningThreads() == 0; })) << "the decoding really ends";
        Shown good;
        good.load(with, address("blue.png"), placeholder);
        EXPECT_TRUE(testsupport::waitUntil([&] { return good.done; }));
        EXPECT_EQ(good.colours, QList<QColor>({Qt::gray, Qt::blue}));
    };

    testsupport::LogLines log;
    givenUp(loader, address("busy.jpg"));
    EXPECT_TRUE(log.contains("not decoded within")) << log.text().toStdString();
    const QDir cache(ImageLoader::cacheDirectory());
    EXPECT_EQ(cache.entryList(QDir::Files).size(), 1) << "only the good picture is cached";

    // Such a picture met in the cache (in place of red's), as at a later start.
    const QStringList blueOnly = cache.entryList(QDir::Files);
    Shown red;
    red.load(loader, address("red.png"), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return red.done; }));
    QStringList redOnly = cache.entryList(QDir::Files);
    for (const QString &name : blueOnly)
        redOnly.removeAll(name);
    ASSERT_EQ(redOnly.size(), 1);
    QFile file(cache.filePath(redOnly.first()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(testsupport::repeatedScansJpeg({5400, 6000}, 20000));
    file.close();

    ImageLoader nextStart;
    const qsizetype requests = server.requests().size();
    givenUp(nextStart, address("red.png"));
    EXPECT_EQ(server.requests().size(), requests) << "the good picture came from the cache; nothing was loaded again";
    EXPECT_EQ(cache.entryList(QDir::Files), blueOnly) << "the cached copy given up on is dropped";
}
