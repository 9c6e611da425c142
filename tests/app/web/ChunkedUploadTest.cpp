// The chunked upload against the local portal's file service: what is asked in which order,
// what is reported, and that the service ends up with the very bytes that were sent.
#include "app/ui/AlertWindow.h"
#include "app/ui/UIViewFrame.h"
#include "app/web/QXMovieUploadSuccessView.h"
#include "app/web/QXUploadFileManager.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using portalsim::PortalSimulator;

namespace {

// kPart is the part length every expected sequence here is built on. For example, 2 * kPart + 1000
// bytes make three parts of 524288, 524288 and 1000 bytes, and kPart + 1 bytes make two parts, the
// second one byte long.
constexpr qint64 kPart = 524288;

// On its own, the i * 13 term repeats every 256 bytes, and 524288 * 13 is a multiple of 256. Only
// the i / 1021 term therefore tells byte 0 (value 1) from byte 524288 (513 added, value 2).
// Without it, two swapped or repeated parts would store the same bytes. The seed gives two calls
// of the same size different contents and so different digests.
QByteArray patternBytes(qint64 size, int seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 1021) & 0xff);
    return bytes;
}

// One call of the upload's completion block: its success flag and the result passed with it, kept
// in the order the calls arrive.
struct Report
{
    bool success;
    QVariant result;
};

class ChunkedUploadTest : public ::testing::Test
{
protected:
    // A zero from portal.start() ends the fixture before any config is set. The four endpoint
    // names set below are the ones that show up in the service's operation lists, such as
    // "checkChunk 2".
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        config.siteURl = portal.baseUrl() + QStringLiteral("files/");
        config.checkFile_server = QStringLiteral("checkFile");
        config.checkChunk_server = QStringLiteral("checkChunk");
        config.upload_server = QStringLiteral("finishChunk");
        config.complete_upload_server = QStringLiteral("complete");
        config.column_key = QStringLiteral("homework");
        config.uploadType = QStringLiteral("1");
    }

    // The Reachability instance is shared, so an override left set by one test would leave every
    // later test without network.
    void TearDown() override { platform::Reachability::shared()->setStatusOverride(std::nullopt); }

    void start(const QByteArray &data, bool isVideo = false, const QString &ext = QStringLiteral("jpg"))
    {
        // Each report is recorded first and only then wakes waitForReports, so the count it checks
        // already includes this report.
        manager.startExeUploadWithData(data, isVideo, ext, config, [this](bool success, const QVariant &result) {
            reports.append({success, result});
            if (reportArrived)
                reportArrived();
        });
    }

    // Runs the event loop until the count of reports is reached (a generous guard ends a hang).
    bool waitForReports(qsizetype count)
    {
        // A report given inside start() itself, such as a refusal, is already counted, and no loop
        // is run for it.
        if (reports.size() >= count)
            return true;
        QEventLoop loop;
        // The loop quits as soon as the count is reached. The 60-second timer only ends a hang,
        // and the final comparison then returns false.
        reportArrived = [&] {
            if (reports.size() >= count)
                loop.quit();
        };
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // The lambda captures loop and count by reference, and both die when this function
        // returns. It must be cleared so that a later report does not call into them.
        reportArrived = nullptr;
        return reports.size() >= count;
    }

    // Runs one upload to its report and returns what the file service was asked.
    QStringList upload(const QByteArray &data, bool isVideo = false, const QString &ext = QStringLiteral("jpg"))
    {
        // Clearing first means the returned list holds only this upload's operations, while
        // reports keeps all earlier ones.
        portal.fileService()->clearOperations();
        const qsizetype before = reports.size();
        start(data, isVideo, ext);
        EXPECT_TRUE(waitForReports(before + 1));
        // Nothing more may follow the one report.
        QCoreApplication::processEvents();
        EXPECT_EQ(reports.size(), before + 1);
        return portal.fileService()->operations();
    }

    // The service keeps a completed file under the MD5 hex of its bytes. An empty result means no
    // file was completed from exactly these bytes.
    QByteArray stored(const QByteArray &data) const
    {
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        QFile file(portal.fileService()->storedFilePath(hash));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The folder in which the manager keeps its working copy during an upload. Several tests check
    // that it is left without files.
    static QString workingFolder() { return platform::AppContainer::home() + QStringLiteral("/Library/uploadFile"); }
    static bool workingFolderIsEmpty() { return QDir(workingFolder()).isEmpty(QDir::Files | QDir::NoDotAndDotDot); }
    // Runs `change` on the upload's one working file when the server receives part 1.
    void whenPart1Arrives(const std::function<void(const QString &workingFile)> &change)
    {
        // The handler runs when the service reports "PUT 1", while the later parts have not yet
        // been sent. Exactly one working file must exist then, and the change is made to it in
        // place.
        QObject::connect(portal.fileService(), &portalsim::FileService::operationReceived, [change](const QString &operation) {
            if (operation != QLatin1String("PUT 1"))
                return;
            const QStringList files = QDir(workingFolder()).entryList(QDir::Files);
            ASSERT_EQ(files.size(), 1);
            change(workingFolder() + '/' + files.first());
        });
    }

    PortalSimulator portal;
    SlicingUploadConfig config;
    QXUploadFileManager manager;
    QList<Report> reports;
    // Set only while waitForReports runs the event loop; otherwise it is null and start's block
    // skips it.
    std::function<void()> reportArrived;
};

// checkChunk and PUT count parts from 1, finishChunk counts from 0, and complete carries the
// number of parts. Part 2 therefore appears as "checkChunk 2", "PUT 2", "finishChunk 1".
const QStringList kThreeMissingParts = {
    "checkFile",  "checkChunk 1", "PUT 1", "finishChunk 0", "checkChunk 2", "PUT 2",
    "finishChunk 1", "checkChunk 3", "PUT 3", "finishChunk 2", "complete 3",
};

TEST_F(ChunkedUploadTest, AllPartsMissingSendsEveryPartAndTheServiceKeepsTheSameBytes)
{
    const QByteArray data = patternBytes(2 * kPart + 1000);
    // isVideo is true with an empty extension, which is what makes the service see "mp4" further
    // down.
    EXPECT_EQ(upload(data, true, QString()), kThreeMissingParts);
    ASSERT_TRUE(reports.last().success);
    EXPECT_EQ(stored(data), data);
    EXPECT_TRUE(workingFolderIsEmpty());

    // The result is a list whose first item is the check-file record. Its isUploaded is false
    // because the service did not hold the file before this upload.
    const QVariantMap record = reports.last().result.toList().value(0).toMap();
    EXPECT_EQ(record.value("isUploaded"), false);
    EXPECT_EQ(record.value("isError"), false);
    EXPECT_EQ(record.value("filePath").toString(), manager.filePath());
    EXPECT_TRUE(record.value("host").toString().startsWith(portal.baseUrl() + "files/oss/"));

    // A video without an extension goes out as mp4, and each PUT names its part.
    const QList<portalsim::ReceivedRequest> requests = portal.requests();
    EXPECT_EQ(requests.first().formValue("ext"), "mp4");
    EXPECT_EQ(requests.first().formValue("column_key"), "homework");
    // The sixth request, after checkFile, checkChunk 1, PUT 1, finishChunk 0 and checkChunk 2, is
    // PUT 2.
    const portalsim::ReceivedRequest &put2 = requests.at(5);
    EXPECT_EQ(put2.method, "PUT");
    EXPECT_EQ(put2.url.toString(), manager.host() + "?partNumber=2&uploadId=" + manager.uploadId());
    EXPECT_EQ(put2.header("Content-Type"), "video/mp4");
    // Part 2 carries exactly the bytes from kPart to 2 * kPart, which checks the offset as well as
    // the length.
    EXPECT_EQ(put2.body, data.mid(kPart, kPart));
}

TEST_F(ChunkedUploadTest, AnUploadedFileIsOnlyCheckedAndReportedOnce)
{
    const QByteArray data = patternBytes(kPart + 5);
    upload(data);
    ASSERT_TRUE(reports.last().success);
    // The service now holds these bytes, so its check-file answer says isUploaded and no part is
    // asked about.
    EXPECT_EQ(upload(data), QStringList({"checkFile"}));
    EXPECT_TRUE(reports.last().success);
    EXPECT_EQ(reports.last().result.toList().value(0).toMap().value("isUploaded"), true);
}

TEST_F(ChunkedUploadTest, AFailedPartDoesNotStopTheWalkAndARetrySkipsWhatTheServerHolds)
{
    // Part 1 of 2 fails: part 2 is still asked for and sent, the upload is not completed and its
    // one report says it failed.
    const QByteArray data = patternBytes(kPart + 300);
    // PUT 1 gets no finishChunk 0 after it and no complete follows, yet part 2 is still checked,
    // sent and finished.
    portal.fileService()->failNextPut(1);
    EXPECT_EQ(upload(data), QStringList({"checkFile", "checkChunk 1", "PUT 1", "checkChunk 2", "PUT 2", "finishChunk 1"}));
    EXPECT_FALSE(reports.last().success);
    // Nothing is kept under the data's digest, because the upload was never completed.
    EXPECT_TRUE(stored(data).isEmpty());

    // The retry sends only part 1, which the server lacks, and completes.
    EXPECT_EQ(upload(data), QStringList({"checkFile", "checkChunk 1", "PUT 1", "finishChunk 0", "checkChunk 2", "complete 2"}));
    // The retry needs no complete step for part 2: "checkChunk 2" finds it on the service and
    // leads straight to "complete 2".
    EXPECT_TRUE(reports.last().success);
    EXPECT_EQ(stored(data), data);
}

TEST_F(ChunkedUploadTest, AFileChangedDuringTheUploadIsNotAcceptedAsTheOriginal)
{
    const QByteArray data = patternBytes(2 * kPart + 1000);
    // The write lands 10 bytes into part 2 after part 1 has arrived. The sequence of operations
    // stays the same, so the change is noticed only at the end.
    whenPart1Arrives([](const QString &workingFile) {
        QFile working(workingFile);
        ASSERT_TRUE(working.open(QIODevice::ReadWrite));
        working.seek(kPart + 10);
        working.write("changed");
    });
    EXPECT_EQ(upload(data), kThreeMissingParts);
    EXPECT_FALSE(reports.last().success);
    // The service keeps no file under the digest of the original bytes.
    EXPECT_TRUE(stored(data).isEmpty());
}

// The complete request's answer is logged by the road that led to it: after sending the last
// part, or after finding it on the server already.
TEST_F(ChunkedUploadTest, TheCompleteAnswerIsLoggedByTheRoadThatAskedForIt)
{
    // Both texts are matched exactly as the manager logs them. Each is expected once, and only on
    // its own road.
    const QString afterSending = QStringLiteral("全部完成回调-> 信号+1");
    const QString afterFinding = QStringLiteral("上传完成-> 信号+1");
    {
        testsupport::LogLines log;
        // Seed 3 gives these bytes a digest different from the seed-1 data below. Otherwise the
        // later upload would be answered isUploaded by the file check and would send nothing.
        upload(patternBytes(kPart + 300, 3));
        ASSERT_TRUE(reports.last().success);
        EXPECT_EQ(log.lines.count(afterSending), 1) << log.text().toStdString();
        EXPECT_EQ(log.lines.count(afterFinding), 0);
    }

    // Part 1 of 2 fails, so the retry sends part 1 and finds the last part on the server.
    const QByteArray data = patternBytes(kPart + 300);
    // This failed run leaves part 2 on the service, so the retry finds it there instead of sending
    // it.
    portal.fileService()->failNextPut(1);
    upload(data);
    ASSERT_FALSE(reports.last().success);
    // The log is captured only from here, so lines from the failed run are not counted.
    testsupport::LogLines log;
    EXPECT_EQ(upload(data), QStringList({"checkFile", "checkChunk 1", "PUT 1", "finishChunk 0", "checkChunk 2", "complete 2"}));
    ASSERT_TRUE(reports.last().success);
    EXPECT_EQ(log.lines.count(afterSending), 0) << log.text().toStdString();
    ASSERT_EQ(log.lines.count(afterFinding), 1) << log.text().toStdString();
    // indexOf gives -1 for a missing line. The chain asked >= 0, asked < answered, answered <
    // reported therefore needs all three lines, logged in this order.
    const qsizetype asked = log.lines.indexOf(QStringLiteral("上传==判断块数正确，完成接口"));
    const qsizetype answered = log.lines.indexOf(afterFinding);
    const qsizetype reported = log.lines.indexOf(QStringLiteral("上传==上传文件结果"));
    EXPECT_TRUE(asked >= 0 && asked < answered && answered < reported) << log.text().toStdString();
}

// A working file cut short after it was split: the parts it no longer holds whole fail and are
// never sent, and the upload is not completed.
TEST_F(ChunkedUploadTest, APartReadShortIsFailedAndNotSent)
{
    const QByteArray data = patternBytes(2 * kPart + 1000);
    // Cutting the file to kPart + 10 bytes leaves part 2 (offset 524288, 524288 bytes long) with
    // 10 bytes and part 3 (offset 1048576, 1000 bytes long) with none. These are the counts the
    // log lines below expect.
    whenPart1Arrives([](const QString &workingFile) { ASSERT_TRUE(QFile::resize(workingFile, kPart + 10)); });
    testsupport::LogLines log;
    // Neither short part is checked or sent, and no complete follows, so the list ends at
    // finishChunk 0.
    EXPECT_EQ(upload(data), QStringList({"checkFile", "checkChunk 1", "PUT 1", "finishChunk 0"}));
    EXPECT_FALSE(reports.last().success);
    EXPECT_TRUE(stored(data).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("上传==第2块读取不完整：10/524288 字节"))) << log.text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("上传==第3块读取不完整：0/1000 字节"))) << log.text().toStdString();
}

TEST_F(ChunkedUploadTest, FailuresBeforeThePartsReportOnceAndSendNoPart)
{
    // The service cannot be asked: one failure, no part goes anywhere.
    config.checkFile_server = QStringLiteral("nowhere");
    // The check goes to an endpoint the portal does not serve. That one request is all that is
    // made, and no operation is recorded.
    EXPECT_TRUE(upload(patternBytes(1000)).isEmpty());
    EXPECT_FALSE(reports.last().success);
    EXPECT_EQ(portal.requests().size(), 1);
    // With no check-file answer, the reported record carries no host.
    EXPECT_FALSE(reports.last().result.toList().value(0).toMap().contains("host"));
    EXPECT_TRUE(workingFolderIsEmpty());

    // No network: nothing is sent and there is no result.
    platform::Reachability::shared()->setStatusOverride(platform::Reachability::NotReachable);
    // With no network, the refusal arrives inside start(), so no event loop runs before the count
    // is checked.
    start(patternBytes(1000));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_FALSE(reports.last().success);
    EXPECT_FALSE(reports.last().result.isValid());
    // The count is still the single request from the first half, so nothing was sent.
    EXPECT_EQ(portal.requests().size(), 1);
}

TEST_F(ChunkedUploadTest, AnUnansweredCheckTimesOutAfterFiveSecondsOnThePlatformClock)
{
    testsupport::TestHttpServer silent;
    silent.setReply(testsupport::CannedReply::held());
    // Every request goes to a server that never answers, starting with the file check.
    config.siteURl = silent.baseUrl();
    start(patternBytes(1000));
    ASSERT_TRUE(silent.waitForRequests(1));
    // At 4.9 seconds nothing is reported. The further 0.2 seconds (5.1 in all) passes the limit,
    // and the failure is reported during advance() itself.
    platform::Clock::advance(4.9);
    EXPECT_TRUE(reports.isEmpty());
    platform::Clock::advance(0.2);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports.first().success);
    // The timed-out check is not asked again.
    EXPECT_EQ(silent.requests().size(), 1);
}

TEST_F(ChunkedUploadTest, AManagerDestroyedWhileAPartWaitsEndsWithoutAReport)
{
    testsupport::TestHttpServer service;
    // The check-file answer points the storage host at this same server. Every other request is
    // held, so the first part's checkChunk never gets an answer.
    const QByteArray checked = R"({"isUploaded": false, "host": ")" + service.baseUrl().toLatin1() + R"(x", "uploadId": "u", "filePath": "f"})";
    service.setHandler([checked](const testsupport::ReceivedRequest &request) {
        if (request.path().endsWith(QLatin1String("checkFile")))
            return testsupport::CannedReply::json(checked);
        return testsupport::CannedReply::held();
    });
    config.siteURl = service.baseUrl();
    auto running = std::make_unique<QXUploadFileManager>();
    bool reported = false;
    running->startExeUploadWithData(patternBytes(kPart + 1), false, "jpg", config, [&](bool, const QVariant &) {
        reported = true;
    });
    ASSERT_TRUE(service.waitForRequests(2)); // the first part's check is waiting for its answer
    running.reset();
    // Ten seconds on the platform clock is well past the five-second check limit seen above. The
    // destroyed manager must not call the block at all.
    platform::Clock::advance(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

// A link planted in the working folder's place, or inside it, goes as a link: what it names
// keeps everything it holds, and the working file goes to a folder of the program's own.
TEST_F(ChunkedUploadTest, EmptyingTheWorkingFolderFollowsNoLink)
{
    QTemporaryDir elsewhere;
    const QString keptFile = elsewhere.filePath(QStringLiteral("kept.txt"));
    const QString keptInFolder = elsewhere.filePath(QStringLiteral("folder/kept.txt"));
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("folder")));
    for (const QString &path : {keptFile, keptInFolder}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // Lists the entries at the top of the temporary folder and inside its subfolder. The snapshot
    // taken next is compared after each step.
    auto elsewhereHolds = [&] {
        const QStringList names = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                  + QDir(elsewhere.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const std::string held = elsewhereHolds();

    ASSERT_TRUE(QDir().mkpath(QFileInfo(workingFolder()).path()));
    // The working folder itself is replaced by a link to the temporary folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), workingFolder()));
    const QByteArray data = patternBytes(kPart + 1);
    upload(data);
    EXPECT_TRUE(reports.last().success);
    EXPECT_EQ(stored(data), data);
    // After the upload, the working folder is a real folder of its own and no longer the planted
    // link.
    EXPECT_FALSE(QFileInfo(workingFolder()).isSymLink());
    EXPECT_EQ(elsewhereHolds(), held);

    ASSERT_TRUE(QDir().mkpath(workingFolder()));
    // A link to a folder and a link to a file are planted inside a real working folder.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("folder")), workingFolder() + QStringLiteral("/folder")));
    ASSERT_TRUE(QFile::link(keptFile, workingFolder() + QStringLiteral("/file")));
    // Clearing removes the working folder and both links. Neither the linked folder nor the linked
    // file loses anything.
    QXUploadFileManager::clearCahce();
    EXPECT_FALSE(QFileInfo(workingFolder()).exists() || QFileInfo(workingFolder()).isSymLink());
    EXPECT_EQ(elsewhereHolds(), held);
}

TEST_F(ChunkedUploadTest, EmptyDataIsCheckedAndReportedAsNotUploaded)
{
    // Empty data still makes the file check, but no part follows and the report is a failure.
    EXPECT_EQ(upload(QByteArray()), QStringList({"checkFile"}));
    EXPECT_FALSE(reports.last().success);
}

TEST_F(ChunkedUploadTest, ASecondStartWhileOneRunsIsRefused)
{
    const QByteArray data = patternBytes(kPart + 1);
    start(data);
    ASSERT_TRUE(manager.isUploading());
    // The second start is refused inside the call with an invalid result, and the first upload
    // keeps running.
    start(patternBytes(10, 2));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports.first().success);
    EXPECT_FALSE(reports.first().result.isValid());

    // The running upload still completes, and it stores the first data, not the refused one.
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(reports.last().success);
    EXPECT_EQ(stored(data), data);
    EXPECT_FALSE(manager.isUploading());
}

TEST(ChunkedUploadExtension, KeepsOnlyUpToEightAsciiLettersAndDigits)
{
    // Each case is the extension given, isVideo, and the extension used. Without a usable
    // extension, video falls back to mp4 and anything else to jpeg. Characters other than ASCII
    // letters and digits are dropped ("../../etc/x.y" gives "etcxy"), and the rest is cut to eight
    // characters. A given extension with nothing left after dropping falls back in the same way.
    const std::tuple<const char *, bool, const char *> cases[] = {
        {"", true, "mp4"},
        {"", false, "jpeg"},
        {"png", false, "png"},
        {"../../etc/x.y", false, "etcxy"},
        {"abcdefghijk", true, "abcdefgh"},
        {"视频/./", true, "mp4"},
    };
    for (const auto &[given, isVideo, used] : cases)
        EXPECT_EQ(QXUploadFileManager::workingExtension(QString::fromUtf8(given), isVideo), QString::fromUtf8(used)) << given;
}

} // namespace

TEST(MovieUploadSuccessView, FillsTheScreenInTheAlertWindowAndCloseRunsTheBlockOnce)
{
    std::unique_ptr<QXMovieUploadSuccessView> view(loadFromNIB<QXMovieUploadSuccessView>());
    ASSERT_TRUE(view);
    // The view loaded from the NIB already has the size of the main screen before it is shown.
    EXPECT_EQ(view->frame().size(), platform::Screen::mainScreen().bounds().size());
    int closed = 0;
    view->setCloseBlock([&] { ++closed; });
    view->show();
    // The alert window's visibility is checked only after one second has passed on the platform
    // clock.
    platform::Clock::advance(1);
    ASSERT_TRUE(AlertWindow::sharedInstance()->isVisible());

    // Tapping close hides the alert window and runs the close block exactly once.
    view->closeButton()->tap();
    EXPECT_FALSE(AlertWindow::sharedInstance()->isVisible());
    EXPECT_EQ(closed, 1);
}
