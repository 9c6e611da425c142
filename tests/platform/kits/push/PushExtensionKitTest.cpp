/*
 * Tests how PushExtensionKit downloads notification media. Each test puts URLs from a local
 * TestHttpServer under the "media" key of a NotificationRequest's userInfo, calls
 * processNotificationRequest with a callback, and waits until that callback hands back attachments
 * and errors. The first test runs a table of cases, each through a fresh kit. For each case it
 * checks the counts, the detected type, where the file lands in mediaFolder, the permissions, and
 * that no log line carries a token. The other two tests check that stop() silences a pending
 * download and that redirects across hosts are followed without sending cookies.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/kits/push/PushExtensionKit.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

// Holds both lists the callback passes, so they can be checked once waitUntil sees the optional
// filled.
struct Result
{
    QList<NotificationAttachment> attachments;
    QList<Error> errors;
};

// One table row: the media value, the expected attachment and error counts, and the first
// attachment's expected type, where null skips the file checks.
struct MediaCase
{
    const char *name;
    QVariant media; // "@" stands for the test server's address
    int attachments;
    int errors;
    const char *type;
};

} // namespace

TEST(PushExtensionKit, DownloadsOnlyWebMediaThatIsSmallEnoughAndReallyMedia)
{
    const QByteArray png = kitstest::pngBytes();
    // Starts with the RIFF and WAVE markers and is served as octet-stream from a path with no
    // extension, so its audio type can only come from the bytes.
    const QByteArray wav = QByteArray("RIFF") + QByteArray::fromHex("24000000") + "WAVEfmt " + QByteArray(32, '\0');
    testsupport::TestHttpServer server;
    server.setHandler([&](const testsupport::ReceivedRequest &request) {
        const QString path = request.path();
        if (path == "/photo.png")
            return testsupport::CannedReply{200, "image/png", png, {}, false};
        if (path == "/sound")
            return testsupport::CannedReply{200, "application/octet-stream", wav, {}, false};
        if (path == "/page.png") // named and labelled as a picture, but a page
            return testsupport::CannedReply{200, "image/png", "<html><script>x()</script></html>", {}, false};
        if (path == "/pixmap.png") // a picture format that is text
            return testsupport::CannedReply{200, "image/png", "/* XPM */\nstatic char *p[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n", {}, false};
        if (path == "/drawing.svg")
            return testsupport::CannedReply{200, "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", {}, false};
        if (path == "/big.png") // under the limit of one file, but three are past that of a notification
            return testsupport::CannedReply{200, "image/png", png + QByteArray(9 * 1024 * 1024, '\0'), {}, false};
        // The PNG bytes plus MaximumMediaBytes of padding, so this reply passes the per-file limit
        // by the PNG's size.
        if (path == "/huge.png")
            return testsupport::CannedReply{200, "image/png", png + QByteArray(PushExtensionKit::MaximumMediaBytes, '\0'), {}, false};
        // Every other path, including /missing.png, gets a 404.
        return testsupport::CannedReply{404, "text/plain", "gone", {}, false};
    });
    // In the last two rows excess input costs exactly one error. MaximumAttachments + 300 entries
    // keep MaximumAttachments attachments. Three 9 MB-plus files keep two, and the file checks are
    // skipped there.
    const MediaCase cases[] = {
        {"a picture", "@photo.png?token=SECRET", 1, 0, "image/png"},
        {"a sound under no name", "@sound", 1, 0, "audio/x-wav"},
        {"a page dressed as a picture", "@page.png", 0, 1, nullptr},
        {"a drawing with room for scripts", "@drawing.svg", 0, 1, nullptr},
        {"a picture written as text", "@pixmap.png", 0, 1, nullptr},
        {"over 10 MB", "@huge.png?token=SECRET", 0, 1, nullptr},
        {"not found", "@missing.png?token=SECRET", 0, 1, nullptr},
        {"a local file", "file:///etc/passwd", 0, 1, nullptr},
        {"another scheme", "ftp://127.0.0.1/photo.png", 0, 1, nullptr},
        {"neither text nor list", 42, 0, 1, nullptr},
        {"no media", QVariant(), 0, 0, nullptr},
        {"a list", QVariantList{"@photo.png", "@missing.png"}, 1, 1, "image/png"},
        {"more entries than a notification takes", QVariantList(PushExtensionKit::MaximumAttachments + 300, "@photo.png"),
         PushExtensionKit::MaximumAttachments, 1, "image/png"},
        {"more media than a notification takes", QVariantList(3, "@big.png"), 2, 1, nullptr},
    };
    QStringList logged;
    // Captures every log line from all cases, so the final check can show that the "SECRET" query
    // token never reached the log.
    const int sink = Log::addSink([&](const QString &line) { logged << line; });
    for (const MediaCase &c : cases) {
        SCOPED_TRACE(c.name);
        QVariant media = c.media;
        // "@" becomes server.baseUrl() in strings and in each list entry, while other values such
        // as 42 go to the kit unchanged.
        if (media.typeId() == QMetaType::QVariantList) {
            QVariantList list;
            for (const QVariant &entry : media.toList())
                list << entry.toString().replace("@", server.baseUrl());
            media = list;
        } else if (media.typeId() == QMetaType::QString) {
            media = media.toString().replace("@", server.baseUrl());
        }
        NotificationRequest request;
        // An invalid QVariant leaves the key out entirely, which is the "no media" case.
        if (media.isValid())
            request.content.userInfo.insert("media", media);

        // A new kit per case, with its mediaFolder removed at the end of the loop, keeps files
        // from one case out of the next.
        PushExtensionKit kit;
        std::optional<Result> result;
        kit.processNotificationRequest(request, [&](const QList<NotificationAttachment> &attachments, const QList<Error> &errors) {
            result = Result{attachments, errors};
        });
        // The callback must not run synchronously, even for cases that fail without touching the
        // network.
        EXPECT_FALSE(result) << "the kit reports after the call";
        ASSERT_TRUE(kitstest::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->attachments.size(), c.attachments);
        EXPECT_EQ(result->errors.size(), c.errors);
        if (c.type && !result->attachments.isEmpty()) {
            const NotificationAttachment &attachment = result->attachments.first();
            EXPECT_EQ(attachment.type, c.type);
            const QFileInfo file(attachment.url.toLocalFile());
            EXPECT_EQ(file.absolutePath(), QFileInfo(kit.mediaFolder()).absoluteFilePath());
            // The folder must be unreadable to group and others, and each saved file must be
            // neither executable nor world-readable.
            EXPECT_EQ(QFileInfo(kit.mediaFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            EXPECT_EQ(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther),
                      QFile::Permissions());
            // The stored size must match the served body byte for byte, using the PNG or WAV size
            // according to the detected type.
            EXPECT_EQ(file.size(), attachment.type == "image/png" ? png.size() : wav.size());
        }
        QDir(kit.mediaFolder()).removeRecursively();
    }
    Log::removeSink(sink);
    EXPECT_FALSE(logged.join('\n').contains("SECRET")) << logged.join('\n').toStdString();
}

TEST(PushExtensionKit, StoppedKitNeverReports)
{
    testsupport::TestHttpServer server;
    // A held reply never answers, so the download stays in flight.
    server.setReply(testsupport::CannedReply::held());
    PushExtensionKit kit;
    bool reported = false;
    NotificationRequest request;
    request.content.userInfo.insert("media", server.baseUrl() + "slow.png");
    kit.processNotificationRequest(request, [&](const auto &, const auto &) { reported = true; });
    // Stopping only after the request has reached the server means stop() interrupts a live
    // download rather than one not yet started.
    ASSERT_TRUE(server.waitForRequests(1));
    kit.stop();
    // Runs queued events and fires due timers, so any late report would have had its chance to set
    // the flag.
    QCoreApplication::processEvents();
    Clock::advance(0);
    EXPECT_FALSE(reported);
}

// Media is often served from another host than the one a notification names: a redirect there is
// followed. Media needs no cookies, and a cookie one media host sets does not reach the next.
TEST(PushExtensionKit, FollowsMediaRedirectsWithoutCarryingCookies)
{
    const QByteArray png = kitstest::pngBytes();
    testsupport::TestHttpServer elsewhere;
    elsewhere.setReply({200, "image/png", png, {}, false});
    testsupport::TestHttpServer server;
    server.setHandler([&](const testsupport::ReceivedRequest &request) {
        if (request.path() == "/first.png")
            return testsupport::CannedReply{200, "image/png", png, {{"Set-Cookie", "sid=SECRET; Path=/"}}, false};
        // Every path other than /first.png redirects to moved.png on the second server.
        return testsupport::CannedReply{302, "text/plain", "", {{"Location", elsewhere.baseUrl().toLatin1() + "moved.png"}}, false};
    });
    // The first host by name, the second by number: two hosts as far as cookies go.
    const QString first = QStringLiteral("http://localhost:%1/").arg(server.port());
    NotificationRequest request;
    // After first.png sets a cookie, the two away.png requests go to the same host, so they would
    // carry it back if cookies were kept. Their redirects then reach the second host.
    request.content.userInfo.insert("media", QVariantList{first + "first.png", first + "away.png", first + "away.png"});
    PushExtensionKit kit;
    std::optional<Result> result;
    kit.processNotificationRequest(request, [&](const QList<NotificationAttachment> &attachments, const QList<Error> &errors) {
        result = Result{attachments, errors};
    });
    ASSERT_TRUE(kitstest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->attachments.size(), 3);
    EXPECT_TRUE(result->errors.isEmpty());
    // Proves the redirects were followed, so the cookie loop below checks requests on both hosts.
    ASSERT_FALSE(elsewhere.requests().isEmpty());
    for (const auto &sent : server.requests() + elsewhere.requests())
        EXPECT_TRUE(sent.header("Cookie").isEmpty()) << sent.url.toString().toStdString();
    QDir(kit.mediaFolder()).removeRecursively();
}
