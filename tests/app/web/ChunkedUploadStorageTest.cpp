// The chunked upload's parts against a file service whose replies each case writes: where the
// parts may go, how their address is written, and how long a silent storage host is waited for.
#include "app/web/QXUploadFileManager.h"
#include "app/web/UploadServiceReply.h"
#include "app/web/UploadStorageAddress.h"
#include "platform/foundation/Clock.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

using testsupport::CannedReply;
using testsupport::ReceivedRequest;
using testsupport::TestHttpServer;

namespace {

constexpr qint64 kPart = 524288;

// The fields of a form-encoded request body.
QUrlQuery formOf(const ReceivedRequest &request)
{
    return QUrlQuery(QString::fromUtf8(request.body));
}

// The file service: names `storageHost` and `uploadId` in its check-file reply, says every part
// is missing (or held, with partsHeld) and signs it; a PUT that reaches it is stored (or never
// answered, with silentStorage; or redirected, with putRedirect). finishChunkReply, when set,
// answers the finish-chunk request of the first part.
class ChunkedUploadStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.setHandler([this](const ReceivedRequest &request) { return answer(request); });
        config.siteURl = service.baseUrl() + QStringLiteral("files/");
        config.checkFile_server = QStringLiteral("checkFile");
        config.checkChunk_server = QStringLiteral("checkChunk");
        config.upload_server = QStringLiteral("finishChunk");
        config.complete_upload_server = QStringLiteral("complete");
        storageHost = service.baseUrl() + QStringLiteral("oss/key.jpg");
    }

    CannedReply answer(const ReceivedRequest &request) const
    {
        if (request.method == "PUT" && putRedirect)
            return *putRedirect;
        if (request.method == "PUT")
            return silentStorage ? CannedReply::held() : CannedReply{200, {}, {}, {}, false};
        if (request.path().endsWith(QLatin1String("/finishChunk")) && finishChunkReply
            && formOf(request).queryItemValue("chunk") == QLatin1String("0"))
            return *finishChunkReply;
        if (request.path().endsWith(QLatin1String("/checkFile"))) {
            const QJsonObject reply{{"isUploaded", false}, {"host", storageHost}, {"uploadId", uploadId}, {"filePath", "key.jpg"}};
            return CannedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        }
        if (request.path().endsWith(QLatin1String("/checkChunk")))
            return CannedReply::json(partsHeld ? R"({"isUploaded":true})" : R"({"isUploaded":false,"authorization":"OSS sig","date":"d"})");
        return CannedReply::json("{}");
    }

    void start(qint64 size)
    {
        manager.startExeUploadWithData(QByteArray(size, 'x'), false, QStringLiteral("jpg"), config,
                                       [this](bool success, const QVariant &) { reports.append(success); });
    }

    // What the service and the storage were asked, in order ("checkChunk", "PUT", ...).
    QStringList operations() const
    {
        QStringList names;
        for (const ReceivedRequest &request : service.requests())
            names << (request.method == "PUT" ? QStringLiteral("PUT") : request.path().section('/', -1));
        return names;
    }

    TestHttpServer service;
    SlicingUploadConfig config;
    QString storageHost;
    QString uploadId = QStringLiteral("UPLOAD1");
    bool partsHeld = false;
    bool silentStorage = false;
    std::optional<CannedReply> putRedirect;
    std::optional<CannedReply> finishChunkReply;
    QXUploadFileManager manager;
    QList<bool> reports;
};

TEST_F(ChunkedUploadStorageTest, EachPartToASilentStorageHostFailsAfterOnePartsTimeOnThePlatformClock)
{
    silentStorage = true;
    start(2 * kPart);
    ASSERT_TRUE(service.waitForRequests(3));
    ASSERT_EQ(operations(), QStringList({"checkFile", "checkChunk", "PUT"}));
    platform::Clock::advance(59.9);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.requests().size(), 3);
    EXPECT_TRUE(reports.isEmpty());

    // The first part gives up and the second is sent; when it gives up too, the upload fails.
    platform::Clock::advance(0.2);
    ASSERT_TRUE(service.waitForRequests(5));
    EXPECT_EQ(operations(), QStringList({"checkFile", "checkChunk", "PUT", "checkChunk", "PUT"}));
    EXPECT_TRUE(reports.isEmpty());
    platform::Clock::advance(60);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<bool>{false});

    // Nothing more is sent or reported, however long one waits.
    platform::Clock::advance(3600);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.requests().size(), 5);
    EXPECT_EQ(reports, QList<bool>{false});
}

// A part the service does not take as finished is a failed part: the walk goes on, but the
// upload is not completed.
TEST_F(ChunkedUploadStorageTest, APartTheServiceDoesNotFinishFailsTheUpload)
{
    const CannedReply refusals[] = {
        CannedReply::json(R"({"isError":true})"),
        CannedReply::json(R"({"isError":true})", 500),
        CannedReply::json("{}", 500),
    };
    for (const CannedReply &refusal : refusals) {
        SCOPED_TRACE(testing::Message() << refusal.status << " " << refusal.body.constData());
        finishChunkReply = refusal;
        const qsizetype before = service.requests().size();
        reports.clear();
        start(kPart + 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
        EXPECT_EQ(reports, QList<bool>{false});
        EXPECT_EQ(operations().mid(before), QStringList({"checkFile", "checkChunk", "PUT", "finishChunk", "checkChunk",
                                                         "PUT", "finishChunk"}));
    }
}

// The storage host answers a part with a redirect to another origin: the part's signature and
// bytes do not go there, the part fails and the upload is not completed.
TEST_F(ChunkedUploadStorageTest, APartIsNotRedirectedToAnotherOrigin)
{
    TestHttpServer elsewhere;
    elsewhere.setReply({200, {}, {}, {}, false});
    for (const int status : {307, 308, 302}) {
        SCOPED_TRACE(status);
        putRedirect = CannedReply{status, "text/plain", "", {{"Location", elsewhere.baseUrl().toLatin1() + "oss/key.jpg"}}, false};
        const qsizetype before = service.requests().size();
        reports.clear();
        start(kPart + 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
        EXPECT_EQ(reports, QList<bool>{false});
        EXPECT_EQ(operations().mid(before), QStringList({"checkFile", "checkChunk", "PUT", "checkChunk", "PUT"}));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(ChunkedUploadStorageTest, EveryQueryValueOfAPartsAddressIsEncoded)
{
    uploadId = QStringLiteral("u&partNumber=999#x y%");
    start(10);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_TRUE(reports.first());
    const ReceivedRequest put = service.requests().at(2);
    ASSERT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path(), "/oss/key.jpg");
    EXPECT_EQ(put.query().allQueryItemValues("partNumber"), QStringList{"1"});
    EXPECT_EQ(put.queryValue("uploadId"), uploadId);
    EXPECT_EQ(put.header("Authorization"), "OSS sig");
}

TEST_F(ChunkedUploadStorageTest, PartsHeldByTheServerAreOnlyCheckedAndTheLastCheckCompletes)
{
    partsHeld = true;
    start(kPart + 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_EQ(operations(), QStringList({"checkFile", "checkChunk", "checkChunk", "complete"}));
}

// The parts carry the service's signature: a storage address that is not https goes unused,
// unless it is the service's own origin on this machine.
TEST_F(ChunkedUploadStorageTest, PartsGoNowhereButToASafeStorageAddress)
{
    TestHttpServer elsewhere;
    elsewhere.setReply({200, {}, {}, {}, false});
    const QString refused[] = {
        elsewhere.baseUrl() + "oss/key.jpg",                     // plain http, another origin on this machine
        QStringLiteral("http://storage.example/oss/key.jpg"),    // plain http elsewhere
        QStringLiteral("ftp://storage.example/key.jpg"),
        QStringLiteral("https://user:pw@storage.example/key.jpg"),
        QStringLiteral("https://storage.example/key.jpg?partNumber=7"),
        QStringLiteral("https://storage.example/key.jpg#part"),
        QStringLiteral("//storage.example/key.jpg"),
        QString(),
    };
    for (const QString &host : refused) {
        SCOPED_TRACE(host.toStdString());
        storageHost = host;
        const qsizetype before = service.requests().size();
        reports.clear();
        start(kPart + 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); }));
        EXPECT_EQ(reports, QList<bool>{false});
        EXPECT_EQ(service.requests().size(), before + 1) << "only the file check";
    }

    // Asked for directly, a part does not go there either.
    storageHost = elsewhere.baseUrl() + "oss/key.jpg";
    bool checked = false;
    manager.checkFileServceWithHash(QString(32, 'a'), "jpg", [&](bool, bool) { checked = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return checked; }));
    ASSERT_EQ(manager.host(), storageHost);
    std::optional<bool> stored;
    manager.uploadData("part", 1, "image/jpeg", "OSS sig", "d", [&](bool ok) { stored = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored.has_value(); }));
    EXPECT_FALSE(*stored);
    QCoreApplication::processEvents();
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(UploadStorageAddress, AcceptsHttpsOrTheLocalServicesOwnOrigin)
{
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"https://bucket.storage.example/upload/a.jpg", "https://files.example/", true},
        {"https://bucket.storage.example:8443/a.jpg", "http://127.0.0.1:8080/files/", true},
        {"HTTPS://Bucket.Storage.Example/a.jpg", "https://files.example/", true},
        {"http://127.0.0.1:8080/oss/a.jpg", "http://127.0.0.1:8080/files/", true},
        {"http://[::1]:8080/oss/a.jpg", "http://[::1]:8080/files/", true},
        {"http://localhost/oss/a.jpg", "http://localhost:80/files/", true},
        {"http://127.0.0.1:8081/oss/a.jpg", "http://127.0.0.1:8080/files/", false},
        {"http://localhost:8080/oss/a.jpg", "http://127.0.0.1:8080/files/", false},
        {"http://files.example/oss/a.jpg", "http://files.example/", false},
        {"http://10.0.0.1:8080/oss/a.jpg", "http://10.0.0.1:8080/files/", false},
        {"https://storage.example/a.jpg?x=1", "https://files.example/", false},
        {"https://storage.example/a.jpg#f", "https://files.example/", false},
        {"https://u@storage.example/a.jpg", "https://files.example/", false},
        {"https:///a.jpg", "https://files.example/", false},
        {"https://storage example/a.jpg", "https://files.example/", false},
        {"file:///etc/passwd", "https://files.example/", false},
    };
    for (const auto &[host, site, accepted] : cases)
        EXPECT_EQ(UploadStorageAddress::isAcceptable(QString::fromLatin1(host), QString::fromLatin1(site)), accepted) << host;
}

TEST(UploadServiceReply, ReadsTextsAndFlagsAndRefusesWhatIsNoTextOrCarriesControlCharacters)
{
    const UploadServiceReply reply = UploadServiceReply::decode(
        R"({"isUploaded":"true","isError":0,"host":"https://h/k","uploadId":7,"authorization":"a\r\nX-Evil: 1","date":"d"})");
    EXPECT_TRUE(reply.isObject);
    EXPECT_TRUE(reply.isUploaded);
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(reply.host, "https://h/k");
    EXPECT_TRUE(reply.uploadId.isNull());
    EXPECT_TRUE(reply.authorization.isNull());
    EXPECT_EQ(reply.date, "d");
    for (const char *body : {"", "[1,2]", "\"text\"", "{", "null"}) {
        const UploadServiceReply other = UploadServiceReply::decode(body);
        EXPECT_FALSE(other.isObject || other.isUploaded || other.isError || !other.host.isNull()) << body;
    }
}

} // namespace
