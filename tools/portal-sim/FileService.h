#pragma once

#include "tools/portal-sim/PortalReply.h"
#include "tools/portal-sim/ReceivedRequest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace portalsim {

// The local file service for chunked uploads, served by the portal below <base>files/. Files are
// known by the MD5 of their bytes ("hashKey"); parts are 1-based and kept on disk until the
// upload is completed, then joined into one stored file whose digest must match the hash.
//   POST checkFile    form hashKey, ext, column_key, uploadType
//                     -> {"isUploaded", "host", "uploadId", "filePath"}; an unfinished upload of
//                     the same hash is resumed with its parts.
//   POST checkChunk   form hashKey, mainKey, chunk (1-based), type, uploadId
//                     -> {"isUploaded", "date", "authorization"} (the signature the part's PUT needs)
//   PUT  oss/<filePath>?partNumber=n&uploadId=u   headers Content-Type, x-oss-date, Authorization
//                     -> 200 and the part is kept; a missing or wrong signature -> 403
//   POST finishChunk  form hashKey, mainKey, chunk (0-based) -> {"isError"}
//   POST complete     form hashKey, mainKey, chunks -> {"isError"}: an error when a part is
//                     missing or the parts in order do not have the announced digest.
// Parts that arrive in order are digested as they come, so that completing a large file does
// not read it all again; the parts are joined into one file when that file is asked for.
// Anything malformed is refused with a 400 and a log line.
class FileService : public QObject
{
    Q_OBJECT
public:
    explicit FileService(QObject *parent = nullptr);
    ~FileService() override;

    static QString pathPrefix() { return QStringLiteral("/files/"); }
    static bool handles(const QString &path) { return path.startsWith(pathPrefix()); }

    // Keeps what it receives under this folder (default: a private temporary folder).
    void setStorageDirectory(const QString &path);

    PortalReply reply(const ReceivedRequest &request, const QString &baseUrl);

    // What the service was asked, in order: "checkFile", "checkChunk <n>", "PUT <n>",
    // "finishChunk <n>", "complete <n>" (the numbers as sent).
    QStringList operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }
    // The next PUT of this part number answers 500 and keeps nothing.
    void failNextPut(int partNumber) { m_failingParts.insert(partNumber); }
    // The joined file of a completed upload (joined now if need be); empty while the hash is
    // not complete.
    QString storedFilePath(const QString &hashKey);

signals:
    void operationReceived(const QString &operation);

private:
    struct Upload
    {
        QString hashKey;
        QString uploadId;
        QString filePath;
        bool complete = false;
        // The digest of parts 1...digestedParts, fed as they arrive in order.
        std::shared_ptr<QCryptographicHash> digest;
        int digestedParts = 0;
    };

    PortalReply checkFile(const ReceivedRequest &request, const QString &baseUrl);
    PortalReply checkChunk(const ReceivedRequest &request);
    PortalReply putPart(const ReceivedRequest &request);
    PortalReply finishChunk(const ReceivedRequest &request);
    PortalReply complete(const ReceivedRequest &request);
    Upload *uploadOf(const ReceivedRequest &request);
    QString partPath(const Upload &upload, int partNumber) const;
    QByteArray signature(const Upload &upload, int partNumber, const QByteArray &contentType,
                         const QByteArray &date) const;
    void digestInOrder(Upload &upload);
    bool join(const Upload &upload, const QString &target);
    void record(const QString &operation);

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_storage;
    QByteArray m_secret;
    QHash<QString, Upload> m_uploads; // by hash
    QStringList m_operations;
    QSet<int> m_failingParts;
};

} // namespace portalsim
