#pragma once

#include "app/web/QXFileStreamSeparation.h"
#include "app/web/SlicingUploadConfig.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {
class SerialQueue;
}
struct UploadServiceReply;

// Uploads one image or video to a file service in 524288-byte parts, skipping what the server
// already holds: checks the whole file, then for each part in turn checks it, PUTs it to the
// signed object-storage address the service names and reports it finished; after the last part
// it asks the service to complete the upload. The parts are walked on a private serial queue
// that waits for each part's replies, which arrive on the main thread. A part that fails (or
// times out, reads short, or that the service does not take as finished) is logged and the walk
// goes on with the next part, so that the server holds every part it can; the upload is then not
// completed and reports NO once the last part is settled. Parts go only to an address that
// UploadStorageAddress accepts, and never follow a redirect to another origin.
//
// One upload at a time: a start while one runs is refused. Every upload reports exactly once.
class QXUploadFileManager : public QObject
{
    Q_OBJECT
public:
    // result: nil (invalid) or a one-element list holding {"filePath", "host", "uploadId",
    // "isError", "isUploaded"}.
    using Completion = std::function<void(bool success, const QVariant &result)>;
    using Answer = std::function<void(bool success)>;
    using ChunkAnswer = std::function<void(bool isUploaded, const QString &authorization, const QString &date)>;

    explicit QXUploadFileManager(QObject *parent = nullptr);
    ~QXUploadFileManager() override;

    // The working folder "uploadFile" in the Library folder, made when missing.
    static QString cahcePath();
    static void clearCahce();

    // The completion runs once on the main thread (at once, with NO, when refused).
    void startExeUploadWithData(const QByteArray &data, bool isVideo, const QString &fileExt,
                                const SlicingUploadConfig &config, Completion completion);
    bool isUploading() const { return m_uploading; }

    // Walks the parts; `completion` runs once, on the main thread, after the last part: YES
    // when every part is on the server and the service completed the upload, NO when any part
    // failed (the service is then not asked to complete it).
    void uploadWithCompletion(Answer completion);

    // The completion receives "isUploaded" and whether the service answered at all.
    void checkFileServceWithHash(const QString &hash, const QString &ext, std::function<void(bool isUploaded, bool answered)> completion);
    void checkChunkHasUploadWithIndex(qint64 index, const QString &mineType, ChunkAnswer completion);
    void uploadData(const QByteArray &data, qint64 index, const QString &mineType, const QString &authorization,
                    const QString &date, Answer completion);
    void finishChuckWithIndex(qint64 index, const QString &mineType, const QString &authorization,
                              const QString &date, Answer completion);
    void completeUpload(Answer completion);

    QXFileStreamSeparation *fileStreamer() const { return m_fileStreamer.get(); }
    const SlicingUploadConfig &config() const { return m_config; }
    QString host() const { return m_host; }
    QString uploadId() const { return m_uploadId; }
    QString filePath() const { return m_filePath; }
    QString hashKey() const { return m_hashKey; }
    QString mineType() const { return m_mineType; }

    // What a file extension becomes: its first 8 ASCII letters and digits, or the default
    // ("mp4" for a video, "jpeg" otherwise) when none is left.
    static QString workingExtension(const QString &fileExt, bool isVideo);

private:
    struct Walk;
    void walkPart(const std::shared_ptr<Walk> &walk, int index);
    void settlePart(const std::shared_ptr<Walk> &walk, qint64 number, const QByteArray &bytes, qint64 length);
    void completeWalk(const std::shared_ptr<Walk> &walk, bool sentLastPart);
    void failPart(const std::shared_ptr<Walk> &walk, qint64 number);
    void settledPart(const std::shared_ptr<Walk> &walk, bool last, bool sent);
    void post(const QString &path, const QVariantMap &fields, std::function<void(bool ok, const UploadServiceReply &reply)> answer);
    QVariant resultRecord(bool isUploaded) const;
    void finish(bool success, const QVariant &result);
    void stopWalk();

    std::unique_ptr<QXFileStreamSeparation> m_fileStreamer;
    qint64 m_currentIndex = 0;
    SlicingUploadConfig m_config;
    QString m_host;
    QString m_uploadId;
    QString m_filePath;
    QString m_hashKey;
    QString m_mineType;

    platform::SerialQueue *m_queue;
    std::shared_ptr<Walk> m_walk;
    Completion m_completion;
    bool m_uploading = false;
};
