/*
 * Splits a file into fixed-length fragments for upload and reads them back one at a time, or opens
 * a file for writing received data. It also turns its bookkeeping into a map that can be archived
 * and restored. Opening fills in the path, size, MD5, a fresh id and the progress; it then either
 * cuts fragments and opens a read handle, or opens a write handle. readDateOfFragment seeks to a
 * fragment and reads it, and a null fragment closes the file. setFileStatus derives progress from
 * the fragment statuses, and encodeWithCoder and initWithCoder carry the same keys in both
 * directions.
 */
#include "app/web/QXFileStreamSeparation.h"

#include "app/session/KeyChainStore.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

namespace {

constexpr qint64 kDigestReadLength = 8192;

QString upperCaseUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Only a regular file is read: opening a named pipe waits for a writer that may never come, and
// a device such as /dev/zero has no end. A refusal is logged and leaves the file closed.
bool openForReading(QFile &file, const QString &path)
{
    QString why;
    if (platform::RegularFile::open(file, path, &why))
        return true;
    platform::log(QStringLiteral("文件无法读取：%1（%2）").arg(path, why));
    return false;
}

} // namespace

QXFileStreamSeparation::~QXFileStreamSeparation() = default;

// Returns null only when the path is missing or is not a regular file. A read handle that was
// refused at opening is kept closed; the fragments are still cut, and their reads then come back
// empty.
std::unique_ptr<QXFileStreamSeparation> QXFileStreamSeparation::initFileOperationAtPath(
    const QString &path, bool forReadOperation, const SlicingUploadConfig &config)
{
    std::unique_ptr<QXFileStreamSeparation> splitter(new QXFileStreamSeparation);
    splitter->m_config = config;
    splitter->m_isReadOperation = forReadOperation;
    if (forReadOperation) {
        if (!splitter->getFileInfoAtPath(path))
            return nullptr;
        splitter->m_readFileHandle = std::make_unique<QFile>();
        openForReading(*splitter->m_readFileHandle, path);
        splitter->cutFileForFragments();
        return splitter;
    }
    // A missing target is created empty first, so that the existence check in getFileInfoAtPath
    // passes.
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        created.open(QIODevice::WriteOnly);
    }
    if (!splitter->getFileInfoAtPath(path))
        return nullptr;
    splitter->m_writeFileHandle = std::make_unique<QFile>(path);
    // Read-write so that opening keeps what the file holds; writes go to the current offset.
    splitter->m_writeFileHandle->open(QIODevice::ReadWrite);
    return splitter;
}

// No file is opened here; readDateOfFragment opens filePath on first use. setFileStatus runs
// before the fragments are loaded, so it changes nothing, and progress and uploaded size come
// straight from the map.
std::unique_ptr<QXFileStreamSeparation> QXFileStreamSeparation::initWithCoder(const QVariantMap &coder)
{
    std::unique_ptr<QXFileStreamSeparation> splitter(new QXFileStreamSeparation);
    splitter->m_fileName = coder.value(QStringLiteral("fileName")).toString();
    splitter->setFileStatus(quint64(coder.value(QStringLiteral("fileStatus")).toInt()));
    splitter->m_fileSize = coder.value(QStringLiteral("fileSize")).toULongLong();
    splitter->m_filePath = coder.value(QStringLiteral("filePath")).toString();
    splitter->m_md5String = coder.value(QStringLiteral("md5String")).toString();
    for (const QVariant &fragment : coder.value(QStringLiteral("streamFragments")).toList())
        splitter->m_streamFragments.append(QXStreamFragment::initWithCoder(fragment.toMap()));
    splitter->m_bizId = coder.value(QStringLiteral("bizId")).toString();
    splitter->m_progressRate = coder.value(QStringLiteral("progressRate")).toDouble();
    splitter->m_uploadDateSize = coder.value(QStringLiteral("uploadDateSize")).toLongLong();
    return splitter;
}

// The MD5 hex of a new upper-case UUID (32 characters) followed by a random 32-bit number as 8
// zero-padded hex digits, 40 characters in all; a random value of 0x1a2b adds "00001a2b".
QString QXFileStreamSeparation::fileKey()
{
    const QByteArray digest = QCryptographicHash::hash(upperCaseUuid().toLatin1(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex())
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Reads in 8 KiB pieces and hashes them. The result is empty for an empty path, a refused open or
// a read error; an empty file gives the MD5 of zero bytes.
QString QXFileStreamSeparation::fileKeyMD5WithPath(const QString &path)
{
    QFile file;
    if (path.isEmpty() || !openForReading(file, path))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    QByteArray buffer(kDigestReadLength, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), kDigestReadLength);
        if (read < 0)
            return QString();
        if (read == 0)
            break;
        md5.addData(QByteArrayView(buffer.constData(), read));
    }
    return QString::fromLatin1(md5.result().toHex());
}

// The success log line is written only when the atomic write succeeds.
void QXFileStreamSeparation::archerTheDictionary(const QVariant &root, const QString &path)
{
    if (platform::AppContainer::writeFileAtomically(path, KeyChainStore::archive(root)))
        platform::log(QStringLiteral("归档成功"));
}

// Gives a null QVariant when the file cannot be opened.
QVariant QXFileStreamSeparation::unArcherThePlist(const QString &path)
{
    QFile file;
    if (!openForReading(file, path))
        return QVariant();
    return KeyChainStore::unarchive(file.readAll());
}

QVariantMap QXFileStreamSeparation::encodeWithCoder() const
{
    QVariantList fragments;
    for (const QXStreamFragment &fragment : m_streamFragments)
        fragments.append(fragment.encodeWithCoder());
    return {
        {QStringLiteral("fileName"), m_fileName},
        {QStringLiteral("fileSize"), QVariant::fromValue<qulonglong>(m_fileSize)},
        {QStringLiteral("fileStatus"), QVariant::fromValue<qlonglong>(qlonglong(m_fileStatus))},
        {QStringLiteral("filePath"), m_filePath},
        {QStringLiteral("md5String"), m_md5String},
        {QStringLiteral("streamFragments"), fragments},
        {QStringLiteral("bizId"), m_bizId},
        {QStringLiteral("uploadDateSize"), QVariant::fromValue<qulonglong>(qulonglong(m_uploadDateSize))},
        {QStringLiteral("progressRate"), m_progressRate},
    };
}

// The status argument is only stored; progress comes from the fragments. With four fragments,
// where the first two are done and the third is not, i = 2 gives 3/4 and 3 × fragmentLength bytes.
// Reaching the last fragment gives 1 and the full size, and with no fragments the values stay as
// they were.
void QXFileStreamSeparation::setFileStatus(quint64 status)
{
    m_fileStatus = status;
    const qsizetype count = m_streamFragments.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i == count - 1) {
            m_progressRate = 1;
            m_uploadDateSize = qint64(m_fileSize);
            return;
        }
        if (!m_streamFragments.at(i).fragmentStatus) {
            m_progressRate = double(i + 1) / double(count);
            m_uploadDateSize = qint64((i + 1) * fragmentLength);
            return;
        }
    }
}

bool QXFileStreamSeparation::getFileInfoAtPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        platform::log(QStringLiteral("文件不存在：%1").arg(path));
        return false;
    }
    // Directories and other non-regular paths are refused before any reading is done.
    if (!info.isFile()) {
        platform::log(QStringLiteral("文件不是普通文件：%1").arg(path));
        return false;
    }
    m_filePath = path;
    m_fileSize = quint64(info.size());
    m_md5String = fileKeyMD5WithPath(path);
    // Every successful call draws a new bizId and resets the progress to zero.
    m_bizId = upperCaseUuid();
    m_uploadDateSize = 0;
    m_progressRate = 0;
    m_fileName = info.fileName();
    setFileStatus(0);
    return true;
}

// A file 2.5 × fragmentLength long gives offsets 0, F and 2F with sizes F, F and 0.5F, where F is
// fragmentLength. An empty file gives no fragments, and each fragment gets a new fileKey.
void QXFileStreamSeparation::cutFileForFragments()
{
    QList<QXStreamFragment> fragments;
    for (quint64 offset = 0; offset < m_fileSize; offset += fragmentLength) {
        QXStreamFragment fragment;
        fragment.fragmentId = fileKey();
        fragment.fragementOffset = offset;
        fragment.fragmentSize = qMin(fragmentLength, m_fileSize - offset);
        fragments.append(fragment);
    }
    m_streamFragments = fragments;
}

QByteArray QXFileStreamSeparation::readDateOfFragment(const QXStreamFragment *fragment)
{
    // Opened on first use, which is how a splitter restored by initWithCoder gets a handle from
    // its stored path.
    if (!m_readFileHandle) {
        m_readFileHandle = std::make_unique<QFile>();
        openForReading(*m_readFileHandle, m_filePath);
    }
    // A null fragment closes the handle of the current mode and returns empty data.
    if (!fragment) {
        closeFile();
        return QByteArray();
    }
    if (!m_readFileHandle->isOpen()) // closed, or refused at opening
        return QByteArray();
    seekToFileOffset(fragment->fragementOffset);
    return readDataOfLength(fragment->fragmentSize);
}

// Returns fewer bytes near the end of the file, and empty data when there is no handle.
QByteArray QXFileStreamSeparation::readDataOfLength(quint64 length)
{
    return m_readFileHandle ? m_readFileHandle->read(qint64(length)) : QByteArray();
}

QByteArray QXFileStreamSeparation::readDataToEndOfFile()
{
    return m_readFileHandle ? m_readFileHandle->readAll() : QByteArray();
}

void QXFileStreamSeparation::writeData(const QByteArray &data)
{
    if (m_writeFileHandle)
        m_writeFileHandle->write(data);
}

// offsetInFile, seekToEndOfFile and closeFile work on this mode handle. Seeking and reading use
// only the read handle, and writeData uses only the write handle.
QFile *QXFileStreamSeparation::modeHandle() const
{
    return m_isReadOperation ? m_readFileHandle.get() : m_writeFileHandle.get();
}

quint64 QXFileStreamSeparation::offsetInFile() const
{
    const QFile *handle = modeHandle();
    return handle ? quint64(handle->pos()) : 0;
}

void QXFileStreamSeparation::seekToFileOffset(quint64 offset)
{
    if (m_readFileHandle)
        m_readFileHandle->seek(qint64(offset));
}

// Returns the new position, which is the file size, or 0 when there is no handle.
quint64 QXFileStreamSeparation::seekToEndOfFile()
{
    QFile *handle = modeHandle();
    if (!handle)
        return 0;
    handle->seek(handle->size());
    return quint64(handle->pos());
}

void QXFileStreamSeparation::closeFile()
{
    if (QFile *handle = modeHandle())
        handle->close();
}
