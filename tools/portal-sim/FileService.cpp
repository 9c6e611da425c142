/*
 * Serves a chunked upload protocol from files kept on disk. checkFile creates or resumes an Upload
 * keyed by the MD5 hash, and checkChunk hands out an HMAC signature for one part. The PUT stores
 * that part only if its Authorization header matches the same signature, and complete checks that
 * the parts in order hash to the announced key. Uploads live in memory in m_uploads while their
 * parts sit under <storage>/parts/<uploadId>/<n>. digestInOrder keeps a running MD5 over parts 1,
 * 2, ... as they appear, and join writes the stored file only when storedFilePath asks for it.
 */
#include "tools/portal-sim/FileService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace portalsim {

namespace {

// Highest accepted part number; partNumberOf maps anything larger to 0.
constexpr int kMaxParts = 10000;
// Bytes read per step (512 KiB) while digesting and joining, so a large part is not read whole.
constexpr qint64 kCopyLength = 524288;

void serviceLog(const QString &text)
{
    qWarning().noquote() << QStringLiteral("portal-sim file service:") << text;
}

// Every refusal carries isError true and the reason in msg with the given HTTP status, and is
// logged.
PortalReply refusal(int status, const QString &reason)
{
    serviceLog(QStringLiteral("refused: ") + reason);
    return PortalReply::json(QVariantMap{{QStringLiteral("isError"), true}, {QStringLiteral("msg"), reason}}, status);
}

PortalReply errorFlag(bool isError)
{
    return PortalReply::json(QVariantMap{{QStringLiteral("isError"), isError}});
}

bool isDigest(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{32}$"));
    return digest.match(text).hasMatch();
}

// A part number in 1...kMaxParts, or 0.
int partNumberOf(const QString &text, int offset = 0)
{
    bool ok = false;
    // The offset is added before the range check. finishChunk sends 0-based numbers and passes 1,
    // so "0" becomes part 1 and "9999" part 10000, while "10000" becomes 10001 and yields 0. Text
    // that is no integer also yields 0.
    const int number = text.toInt(&ok) + offset;
    return ok && number >= 1 && number <= kMaxParts ? number : 0;
}

QString randomHex(int bytes)
{
    // Each byte is drawn from the system generator; the hex text is twice the byte count, e.g. 16
    // bytes give 32 digits.
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString safeExtension(const QString &ext)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // Only 1 to 8 ASCII letters or digits pass; anything else, an empty extension included,
    // becomes "bin", so the form cannot put separators into the stored path.
    return plain.match(ext).hasMatch() ? ext : QStringLiteral("bin");
}

} // namespace

// m_storage starts as the temporary folder's path. The secret is 32 random bytes as 64 hex digits,
// new for each instance, so one instance's signatures do not pass another.
FileService::FileService(QObject *parent)
    : QObject(parent)
    , m_temporary(std::make_unique<QTemporaryDir>())
    , m_storage(m_temporary->path())
    , m_secret(randomHex(32).toLatin1())
{
}

FileService::~FileService() = default;

void FileService::setStorageDirectory(const QString &path)
{
    QDir().mkpath(path);
    m_storage = path;
}

PortalReply FileService::reply(const ReceivedRequest &request, const QString &baseUrl)
{
    // The operation is the path after "/files/", e.g. "/files/checkFile" gives "checkFile" and
    // "/files/oss/upload/x.jpg" gives "oss/upload/x.jpg".
    const QString operation = request.path().mid(pathPrefix().size());
    // PUT is tested before the POST-only rule because part uploads are the one operation using
    // another method.
    if (request.method == "PUT" && operation.startsWith(QLatin1String("oss/")))
        return putPart(request);
    if (request.method != "POST")
        return refusal(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    if (operation == QLatin1String("checkFile"))
        return checkFile(request, baseUrl);
    if (operation == QLatin1String("checkChunk"))
        return checkChunk(request);
    if (operation == QLatin1String("finishChunk"))
        return finishChunk(request);
    if (operation == QLatin1String("complete"))
        return complete(request);
    return refusal(404, QStringLiteral("unknown operation %1").arg(operation));
}

QString FileService::storedFilePath(const QString &hashKey)
{
    const auto found = m_uploads.constFind(hashKey);
    if (found == m_uploads.constEnd() || !found->complete)
        return QString();
    const QString target = m_storage + QStringLiteral("/files/") + hashKey;
    // The joined file is made on the first request and reused afterwards; a failed join gives an
    // empty path.
    return QFile::exists(target) || join(*found, target) ? target : QString();
}

void FileService::record(const QString &operation)
{
    m_operations.append(operation);
    emit operationReceived(operation);
}

PortalReply FileService::checkFile(const ReceivedRequest &request, const QString &baseUrl)
{
    record(QStringLiteral("checkFile"));
    const QString hashKey = request.formValue(QStringLiteral("hashKey"));
    if (!isDigest(hashKey))
        return refusal(400, QStringLiteral("checkFile without a valid hashKey"));
    // operator[] inserts an empty Upload for a new hash, and an empty uploadId marks it as new. A
    // second checkFile of the same hash therefore keeps the earlier id, path and parts, which is
    // how an upload resumes.
    Upload &upload = m_uploads[hashKey];
    if (upload.uploadId.isEmpty()) {
        upload.hashKey = hashKey;
        // 16 random bytes as 32 upper-case hex digits; the id also names the part folder.
        upload.uploadId = randomHex(16).toUpper();
        upload.filePath = QStringLiteral("upload/%1.%2").arg(hashKey, safeExtension(request.formValue(QStringLiteral("ext"))));
        upload.digest = std::make_shared<QCryptographicHash>(QCryptographicHash::Md5);
    }
    return PortalReply::json(QVariantMap{
        {QStringLiteral("isUploaded"), upload.complete},
        {QStringLiteral("host"), baseUrl + pathPrefix().mid(1) + QStringLiteral("oss/") + upload.filePath},
        {QStringLiteral("uploadId"), upload.uploadId},
        {QStringLiteral("filePath"), upload.filePath},
    });
}

FileService::Upload *FileService::uploadOf(const ReceivedRequest &request)
{
    // Both the hash and mainKey must match, mainKey being the upload's filePath; an unknown hash
    // gives null.
    const auto found = m_uploads.find(request.formValue(QStringLiteral("hashKey")));
    if (found == m_uploads.end() || found->filePath != request.formValue(QStringLiteral("mainKey")))
        return nullptr;
    return &*found;
}

QString FileService::partPath(const Upload &upload, int partNumber) const
{
    return m_storage + QStringLiteral("/parts/") + upload.uploadId + QLatin1Char('/') + QString::number(partNumber);
}

QByteArray FileService::signature(const Upload &upload, int partNumber, const QByteArray &contentType,
                                  const QByteArray &date) const
{
    // The signed text holds the method, content type, date and the part's resource with its number
    // and upload id, one per line. putPart rebuilds it from the PUT's headers, so the content type
    // and date must come back byte for byte.
    const QByteArray text = "PUT\n" + contentType + '\n' + date + '\n' + upload.filePath.toUtf8() + "?partNumber="
                            + QByteArray::number(partNumber) + "&uploadId=" + upload.uploadId.toLatin1();
    return "OSS sim:" + QMessageAuthenticationCode::hash(text, m_secret, QCryptographicHash::Sha256).toBase64();
}

PortalReply FileService::checkChunk(const ReceivedRequest &request)
{
    const QString chunk = request.formValue(QStringLiteral("chunk"));
    record(QStringLiteral("checkChunk ") + chunk);
    Upload *upload = uploadOf(request);
    const int partNumber = partNumberOf(chunk);
    if (!upload || partNumber == 0 || request.formValue(QStringLiteral("uploadId")) != upload->uploadId)
        return refusal(400, QStringLiteral("checkChunk for an unknown upload or part"));
    // The C locale keeps day and month names in English whatever the system locale; the client
    // sends this date back as x-oss-date.
    const QByteArray date = QLocale::c()
                                .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                .toLatin1();
    const QByteArray type = request.formValue(QStringLiteral("type")).toUtf8();
    // isUploaded says whether this part is already on disk, letting a resumed upload skip it.
    return PortalReply::json(QVariantMap{
        {QStringLiteral("isUploaded"), QFile::exists(partPath(*upload, partNumber))},
        {QStringLiteral("date"), QString::fromLatin1(date)},
        {QStringLiteral("authorization"), QString::fromLatin1(signature(*upload, partNumber, type, date))},
    });
}

PortalReply FileService::putPart(const ReceivedRequest &request)
{
    const QString part = request.queryValue(QStringLiteral("partNumber"));
    record(QStringLiteral("PUT ") + part);
    // The upload's filePath is what follows "/files/oss/" in the path.
    const QString filePath = request.path().mid(pathPrefix().size() + QStringLiteral("oss/").size());
    Upload *upload = nullptr;
    // An upload is found by both its id and its path; if several match, the last one seen is used.
    for (Upload &candidate : m_uploads) {
        if (candidate.uploadId == request.queryValue(QStringLiteral("uploadId")) && candidate.filePath == filePath)
            upload = &candidate;
    }
    const int partNumber = partNumberOf(part);
    if (!upload || upload->complete || partNumber == 0)
        return refusal(404, QStringLiteral("PUT for an unknown upload or part"));
    if (request.header("Authorization") != signature(*upload, partNumber, request.header("Content-Type"), request.header("x-oss-date")))
        return refusal(403, QStringLiteral("PUT of part %1 with a missing or wrong signature").arg(partNumber));
    // remove is true only for a marked number, so one marking fails just one PUT. It comes after
    // the signature check, so a wrongly signed PUT does not use the mark up.
    if (m_failingParts.remove(partNumber))
        return refusal(500, QStringLiteral("PUT of part %1 fails as asked").arg(partNumber));
    const QString path = partPath(*upload, partNumber);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.body) != request.body.size())
        return refusal(500, QStringLiteral("part %1 cannot be kept").arg(partNumber));
    file.close();
    // Digests this part and any following ones already present when it extends the digested run; a
    // part arriving out of order is only stored.
    digestInOrder(*upload);
    // Empty body and no content type; the ETag is the quoted MD5 hex of the part's bytes.
    PortalReply stored = PortalReply::raw(QByteArray(), QByteArray());
    stored.headers.append({"ETag", '"' + QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex() + '"'});
    return stored;
}

PortalReply FileService::finishChunk(const ReceivedRequest &request)
{
    const QString chunk = request.formValue(QStringLiteral("chunk"));
    record(QStringLiteral("finishChunk ") + chunk);
    const Upload *upload = uploadOf(request);
    const int partNumber = partNumberOf(chunk, 1);
    if (!upload || partNumber == 0)
        return refusal(400, QStringLiteral("finishChunk for an unknown upload or part"));
    // isError is true when the 0-based chunk's part is not on disk, e.g. chunk "0" checks part 1.
    return errorFlag(!QFile::exists(partPath(*upload, partNumber)));
}

PortalReply FileService::complete(const ReceivedRequest &request)
{
    const QString chunks = request.formValue(QStringLiteral("chunks"));
    record(QStringLiteral("complete ") + chunks);
    Upload *upload = uploadOf(request);
    const int parts = partNumberOf(chunks);
    if (!upload || parts == 0)
        return refusal(400, QStringLiteral("complete for an unknown upload"));
    // Completing an already completed upload succeeds without checking again.
    if (upload->complete)
        return errorFlag(false);
    for (int n = 1; n <= parts; ++n) {
        if (!QFile::exists(partPath(*upload, n)))
            return refusal(409, QStringLiteral("complete with part %1 missing").arg(n));
    }
    // Catches up on parts that arrived out of order before the hash is compared.
    digestInOrder(*upload);
    // The digest must cover exactly parts 1...parts and equal hashKey. With parts 1 to 4 on disk
    // but chunks "3", digestedParts is 4 and the upload is refused and reset.
    if (upload->digestedParts != parts || QString::fromLatin1(upload->digest->result().toHex()) != upload->hashKey) {
        // Start over: every part has to come again.
        QDir(m_storage + QStringLiteral("/parts/") + upload->uploadId).removeRecursively();
        // Reset together with the folder, so the next PUT of part 1 starts a fresh digest.
        upload->digest->reset();
        upload->digestedParts = 0;
        return refusal(409, QStringLiteral("the parts do not make %1").arg(upload->hashKey));
    }
    upload->complete = true;
    return errorFlag(false);
}

// Feeds the parts that follow the digested ones, as long as they are there.
void FileService::digestInOrder(Upload &upload)
{
    for (;;) {
        // Part n+1 is tried after n digested parts, stopping at the first that cannot be opened.
        // With parts 1, 2 and 4 on disk it stops after 2 until part 3 arrives.
        QFile part(partPath(upload, upload.digestedParts + 1));
        if (!part.open(QIODevice::ReadOnly))
            return;
        while (!part.atEnd())
            upload.digest->addData(part.read(kCopyLength));
        ++upload.digestedParts;
    }
}

bool FileService::join(const Upload &upload, const QString &target)
{
    QDir().mkpath(m_storage + QStringLiteral("/files"));
    QFile joined(target);
    bool ok = joined.open(QIODevice::WriteOnly);
    // Only the digested parts are joined; complete has checked that they equal the announced
    // count.
    for (int n = 1; ok && n <= upload.digestedParts; ++n) {
        QFile part(partPath(upload, n));
        ok = part.open(QIODevice::ReadOnly);
        while (ok && !part.atEnd()) {
            const QByteArray piece = part.read(kCopyLength);
            ok = joined.write(piece) == piece.size();
        }
    }
    // A partial file is removed, so a later storedFilePath does not find it through QFile::exists
    // and tries the join again.
    if (!ok)
        joined.remove();
    return ok;
}

} // namespace portalsim
