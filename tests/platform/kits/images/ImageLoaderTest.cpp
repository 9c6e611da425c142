#include "platform/foundation/Log.h"
#include "platform/kits/images/ImageLoader.h"
#include "support/CraftedFiles.h"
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
    EXPECT_TRUE(third.loaded);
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
