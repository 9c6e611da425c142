#include "app/web/QXUploadFileManager.h"

#include "app/portal/RequestItem.h"
#include "app/web/UploadServiceReply.h"
#include "app/web/UploadStorageAddress.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <atomic>

using platform::log;

namespace {

constexpr double kRequestTimeout = 5.0;
// One part is 512 KiB: a minute lets it through a line of about 70 kbit/s, and ends the wait on a
// storage host that never answers.
constexpr double kPartTimeout = 60.0;
constexpr int kMaxExtensionLength = 8;

bool isReachable()
{
    return platform::Reachability::shared()->isReachable();
}

void insertPresent(QVariantMap &fields, const QString &key, const QString &value)
{
    if (!value.isNull())
        fields.insert(key, value);
}

} // namespace

// One walk over the parts. The serial queue's step for a part waits on `settled` until the
// part's replies, handled on the main thread, have settled it. A failed part does not stop the
// walk (the server keeps the parts that went through, for a later upload to skip), but the
// upload is not completed then. Only the end of the manager stops a walk.
struct QXUploadFileManager::Walk
{
    QSemaphore settled;
    std::atomic<bool> stopped{false};
    qint64 parts = 0;
    bool failed = false;     // main thread only
    bool completed = false;  // main thread only
    Answer completion;
};

QXUploadFileManager::QXUploadFileManager(QObject *parent)
    : QObject(parent)
    , m_queue(new platform::SerialQueue(this))
{
}

QXUploadFileManager::~QXUploadFileManager()
{
    stopWalk();
    delete m_queue; // waits for the step that runs, which stopWalk() has woken
    m_queue = nullptr;
}

QString QXUploadFileManager::cahcePath()
{
    const QString library = platform::AppContainer::libraryDirectory();
    log(QStringLiteral("存储路径:%1").arg(library));
    return platform::AppContainer::directory(QStringLiteral("Library/uploadFile"));
}

void QXUploadFileManager::clearCahce()
{
    const QString folder = platform::AppContainer::home() + QStringLiteral("/Library/uploadFile");
    // Whatever stands in the folder's place goes itself: emptying a link to a folder would empty
    // the folder it names. Inside the folder, links are removed as links.
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

QString QXUploadFileManager::workingExtension(const QString &fileExt, bool isVideo)
{
    QString extension;
    for (const QChar c : fileExt) {
        if (extension.size() < kMaxExtensionLength && c.unicode() < 0x80 && c.isLetterOrNumber())
            extension.append(c);
    }
    if (!extension.isEmpty())
        return extension;
    return isVideo ? QStringLiteral("mp4") : QStringLiteral("jpeg");
}

void QXUploadFileManager::startExeUploadWithData(const QByteArray &data, bool isVideo, const QString &fileExt,
                                                 const SlicingUploadConfig &config, Completion completion)
{
    if (m_uploading) {
        log(QStringLiteral("上传==已有上传进行中，新的上传被拒绝"));
        if (completion)
            completion(false, QVariant());
        return;
    }
    m_uploading = true;
    m_completion = std::move(completion);
    clearCahce();
    m_config = config;
    m_mineType = isVideo ? QStringLiteral("video/mp4") : QStringLiteral("image/jpeg");
    const QString extension = workingExtension(fileExt, isVideo);
    const double seconds = double(platform::Clock::wallMillis()) / 1000.0;
    const QString path = QStringLiteral("%1/%2.%3").arg(cahcePath(), QString::number(seconds, 'f', 0), extension);
    m_fileStreamer = platform::AppContainer::writeFileAtomically(path, data)
                         ? QXFileStreamSeparation::initFileOperationAtPath(path, true, m_config)
                         : nullptr;
    if (!m_fileStreamer || m_fileStreamer->md5String().isNull()) {
        log(QStringLiteral("上传==工作文件无法写入或读取：%1").arg(path));
        finish(false, QVariant());
        return;
    }
    // Opening the splitter has digested the file already, a piece at a time.
    m_hashKey = m_fileStreamer->md5String();
    if (!isReachable()) {
        finish(false, QVariant());
        return;
    }
    log(QStringLiteral("上传==验证文件是否上传过"));
    checkFileServceWithHash(m_hashKey, extension, [this](bool isUploaded, bool answered) {
        const QVariant result = resultRecord(isUploaded);
        if (!answered) {
            // Without the server's upload identifiers no part could go anywhere.
            log(QStringLiteral("上传==验证文件失败"));
            finish(false, result);
        } else if (isUploaded) {
            log(QStringLiteral("上传==上传过直接回调"));
            finish(true, result);
        } else if (!UploadStorageAddress::isAcceptable(m_host, m_config.siteURl)) {
            // The parts carry the service's signature: they go nowhere but to a safe address.
            log(QStringLiteral("上传==存储地址不可用（须为 https）：%1").arg(UploadStorageAddress::origin(m_host)));
            finish(false, result);
        } else if (!isReachable()) {
            finish(false, result);
        } else {
            log(QStringLiteral("上传==上传文件"));
            uploadWithCompletion([this, result](bool success) {
                log(QStringLiteral("上传==上传文件结果"));
                finish(success, result);
            });
        }
    });
}

QVariant QXUploadFileManager::resultRecord(bool isUploaded) const
{
    QVariantMap record;
    insertPresent(record, QStringLiteral("filePath"), m_filePath);
    insertPresent(record, QStringLiteral("host"), m_host);
    insertPresent(record, QStringLiteral("uploadId"), m_uploadId);
    record.insert(QStringLiteral("isError"), false);
    record.insert(QStringLiteral("isUploaded"), isUploaded);
    return QVariantList{record};
}

void QXUploadFileManager::finish(bool success, const QVariant &result)
{
    m_uploading = false;
    m_walk.reset();
    if (m_fileStreamer)
        m_fileStreamer->readDateOfFragment(nullptr); // lets the emptied folder's space go
    // Emptied before the report, so that a new upload started from the completion keeps its file.
    clearCahce();
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(success, result);
}

void QXUploadFileManager::stopWalk()
{
    if (!m_walk)
        return;
    m_walk->stopped = true;
    m_walk->settled.release();
}

void QXUploadFileManager::uploadWithCompletion(Answer completion)
{
    auto walk = std::make_shared<Walk>();
    walk->completion = std::move(completion);
    walk->parts = m_fileStreamer ? m_fileStreamer->streamFragments().size() : 0;
    m_walk = walk;
    for (int index = 0; index < walk->parts; ++index) {
        log(QStringLiteral("文件块数:%1").arg(walk->parts));
        m_queue->async([this, walk, index] { walkPart(walk, index); });
    }
    m_queue->async([walk] {
        if (walk->stopped)
            return;
        platform::MainQueue::async([walk] {
            if (!walk->stopped && walk->completion)
                walk->completion(walk->completed);
        });
    });
}

// A part failed: the walk goes on with the next part; the upload will report the failure.
void QXUploadFileManager::failPart(const std::shared_ptr<Walk> &walk, qint64 number)
{
    log(QStringLiteral("上传==第%1块失败，继续下一块").arg(number));
    walk->failed = true;
    walk->settled.release();
}

// A part is on the server: the next part follows, or, after the last one, the service is asked
// to complete the upload when every part went through. `sent` tells whether this walk sent the
// part or found it on the server already.
void QXUploadFileManager::settledPart(const std::shared_ptr<Walk> &walk, bool last, bool sent)
{
    if (!last) {
        walk->settled.release();
    } else if (walk->failed) {
        log(QStringLiteral("上传==有块失败，不调用完成接口"));
        walk->settled.release();
    } else {
        completeWalk(walk, sent);
    }
}

// On the serial queue: reads the part, hands it to the main thread and waits until it settles.
void QXUploadFileManager::walkPart(const std::shared_ptr<Walk> &walk, int index)
{
    if (walk->stopped)
        return;
    const QXStreamFragment fragment = m_fileStreamer->streamFragments().at(index);
    const QByteArray bytes = m_fileStreamer->readDateOfFragment(&fragment);
    const qint64 length = qint64(fragment.fragmentSize);
    platform::MainQueue::after(0, this, [this, walk, index, bytes, length] { settlePart(walk, index + 1, bytes, length); });
    walk->settled.acquire();
}

void QXUploadFileManager::settlePart(const std::shared_ptr<Walk> &walk, qint64 number, const QByteArray &bytes,
                                     qint64 length)
{
    if (walk->stopped)
        return;
    const bool last = number == walk->parts;
    // A closed handle or a file cut short since it was split reads short: such bytes are not
    // the part, and the server would keep them as if they were.
    if (bytes.size() != length) {
        log(QStringLiteral("上传==第%1块读取不完整：%2/%3 字节").arg(number).arg(bytes.size()).arg(length));
        failPart(walk, number);
        return;
    }
    if (!isReachable()) {
        failPart(walk, number);
        return;
    }
    log(QStringLiteral("上传==检测文件块是否上传过"));
    checkChunkHasUploadWithIndex(number, m_mineType, [=, this](bool isUploaded, const QString &authorization, const QString &date) {
        if (isUploaded) {
            log(QStringLiteral("上传==上传过块"));
            log(last ? QStringLiteral("上传==判断块数正确，完成接口") : QStringLiteral("上传==判断块数错误+1"));
            settledPart(walk, last, false);
            if (!last)
                log(QStringLiteral("已经完成-> 信号+1"));
            return;
        }
        if (!isReachable()) {
            log(QStringLiteral("上传无网-> 信号+1"));
            failPart(walk, number);
            return;
        }
        log(QStringLiteral("未上传==上传块"));
        uploadData(bytes, number, m_mineType, authorization, date, [=, this](bool stored) {
            if (!isReachable()) {
                log(QStringLiteral("上传回调无网-> 信号+1"));
                failPart(walk, number);
                return;
            }
            if (!stored) {
                failPart(walk, number);
                return;
            }
            log(QStringLiteral("上传==上传块成功，调用完成块接口"));
            finishChuckWithIndex(number, m_mineType, authorization, date, [=, this](bool finished) {
                // A part the service did not take as finished is missing from the upload.
                if (!finished) {
                    failPart(walk, number);
                    return;
                }
                if (last)
                    log(QStringLiteral("上传==判断块数正确，完成接口：有上传块"));
                settledPart(walk, last, true);
            });
        });
    });
}

// The last part is on the server, and every earlier one. The answer's log line tells whether
// this walk sent the last part or found it there.
void QXUploadFileManager::completeWalk(const std::shared_ptr<Walk> &walk, bool sentLastPart)
{
    completeUpload([walk, sentLastPart](bool completed) {
        walk->completed = completed;
        if (sentLastPart) {
            log(QStringLiteral("全部完成回调-> 信号+1"));
            walk->settled.release();
        } else {
            walk->settled.release();
            log(QStringLiteral("上传完成-> 信号+1"));
        }
    });
}

void QXUploadFileManager::post(const QString &path, const QVariantMap &fields,
                               std::function<void(bool ok, const UploadServiceReply &reply)> answer)
{
    auto *client = new platform::HttpClient(this);
    client->setTimeoutInterval(kRequestTimeout);
    client->setAcceptableContentTypes(RequestItem::acceptedContentTypes());
    client->POST(m_config.siteURl + path, fields,
                 [client, answer](const platform::HttpResponse &response, const platform::HttpError &error) {
                     client->deleteLater();
                     if (error.isError()) {
                         log(error.description);
                         answer(false, {});
                         return;
                     }
                     log(platform::describe(platform::jsonToVariant(response.body, nullptr, true)));
                     answer(true, UploadServiceReply::decode(response.body));
                 });
}

void QXUploadFileManager::checkFileServceWithHash(const QString &hash, const QString &ext,
                                                  std::function<void(bool, bool)> completion)
{
    QVariantMap fields;
    insertPresent(fields, QStringLiteral("hashKey"), hash);
    insertPresent(fields, QStringLiteral("ext"), ext);
    insertPresent(fields, QStringLiteral("column_key"), m_config.column_key);
    insertPresent(fields, QStringLiteral("uploadType"), m_config.uploadType);
    post(m_config.checkFile_server, fields, [this, completion](bool ok, const UploadServiceReply &reply) {
        if (ok) {
            m_host = reply.host;
            m_uploadId = reply.uploadId;
            m_filePath = reply.filePath;
        }
        completion(ok && reply.isUploaded, ok);
    });
}

void QXUploadFileManager::checkChunkHasUploadWithIndex(qint64 index, const QString &mineType, ChunkAnswer completion)
{
    QVariantMap fields;
    insertPresent(fields, QStringLiteral("hashKey"), m_hashKey);
    insertPresent(fields, QStringLiteral("mainKey"), m_filePath);
    fields.insert(QStringLiteral("chunk"), QString::number(index));
    insertPresent(fields, QStringLiteral("type"), mineType);
    insertPresent(fields, QStringLiteral("uploadId"), m_uploadId);
    post(m_config.checkChunk_server, fields, [completion](bool ok, const UploadServiceReply &reply) {
        if (!ok) {
            completion(false, QString(), QString());
            return;
        }
        completion(reply.isUploaded, reply.authorization, reply.date);
    });
}

void QXUploadFileManager::uploadData(const QByteArray &data, qint64 index, const QString &mineType,
                                     const QString &authorization, const QString &date, Answer completion)
{
    if (!UploadStorageAddress::isAcceptable(m_host, m_config.siteURl)) {
        log(QStringLiteral("上传==存储地址不可用（须为 https）：%1").arg(UploadStorageAddress::origin(m_host)));
        platform::MainQueue::after(0, this, [completion] { completion(false); });
        return;
    }
    auto *client = new platform::HttpClient(this);
    client->setTimeoutInterval(kPartTimeout);
    client->setValue(mineType, QStringLiteral("Content-Type"));
    if (!date.isNull())
        client->setValue(date, QStringLiteral("x-oss-date"));
    if (!authorization.isNull())
        client->setValue(authorization, QStringLiteral("Authorization"));
    client->PUT(UploadStorageAddress::partAddress(m_host, index, m_uploadId), data, [client, completion](const platform::HttpResponse &response, const platform::HttpError &) {
        client->deleteLater();
        completion(response.statusCode == 200);
    });
}

void QXUploadFileManager::finishChuckWithIndex(qint64 index, const QString &, const QString &, const QString &,
                                               Answer completion)
{
    QVariantMap fields;
    insertPresent(fields, QStringLiteral("hashKey"), m_hashKey);
    insertPresent(fields, QStringLiteral("mainKey"), m_filePath);
    fields.insert(QStringLiteral("chunk"), QString::number(index - 1));
    post(m_config.upload_server, fields, [completion](bool ok, const UploadServiceReply &reply) {
        completion(ok && !reply.isError);
    });
}

void QXUploadFileManager::completeUpload(Answer completion)
{
    QVariantMap fields;
    insertPresent(fields, QStringLiteral("hashKey"), m_hashKey);
    insertPresent(fields, QStringLiteral("mainKey"), m_filePath);
    fields.insert(QStringLiteral("chunks"), QString::number(m_fileStreamer ? m_fileStreamer->streamFragments().size() : 0));
    post(m_config.complete_upload_server, fields, [completion](bool ok, const UploadServiceReply &reply) {
        completion(ok && !reply.isError);
    });
}
