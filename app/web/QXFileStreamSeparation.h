#pragma once

#include "app/web/QXStreamFragment.h"
#include "app/web/SlicingUploadConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QFile;

// Cuts one file into fixed 524288-byte fragments, gives its MD5 digest and reads each
// fragment's bytes. In read mode the handle opened at opening stays open, so fragments stay
// readable after the file's name has been removed.
class QXFileStreamSeparation
{
public:
    static constexpr quint64 fragmentLength = 524288;

    // Null when the file is missing (read mode) or cannot be made (write mode).
    static std::unique_ptr<QXFileStreamSeparation> initFileOperationAtPath(const QString &path, bool forReadOperation,
                                                                           const SlicingUploadConfig &config);
    // A splitter restored from its archive form; it holds no open handle.
    static std::unique_ptr<QXFileStreamSeparation> initWithCoder(const QVariantMap &coder);
    ~QXFileStreamSeparation();

    // A new fragment identifier: the MD5 of a fresh UUID text as hex, then 8 hex digits of a
    // random 32-bit number.
    static QString fileKey();
    // The file's MD5 as 32 lower-case hex digits, read in small pieces; null when unreadable.
    static QString fileKeyMD5WithPath(const QString &path);
    // Writes the archive of `root` to `path` atomically; a failure is silent.
    static void archerTheDictionary(const QVariant &root, const QString &path);
    static QVariant unArcherThePlist(const QString &path);

    QVariantMap encodeWithCoder() const;

    void setFileStatus(quint64 status);
    bool getFileInfoAtPath(const QString &path);
    void cutFileForFragments();
    // The bytes of one fragment; nullptr closes the handle and answers a null array.
    QByteArray readDateOfFragment(const QXStreamFragment *fragment);

    QByteArray readDataOfLength(quint64 length);
    QByteArray readDataToEndOfFile();
    void writeData(const QByteArray &data);
    quint64 offsetInFile() const;
    void seekToFileOffset(quint64 offset);
    quint64 seekToEndOfFile();
    void closeFile();

    QString fileName() const { return m_fileName; }
    quint64 fileSize() const { return m_fileSize; }
    bool isReadOperation() const { return m_isReadOperation; }
    double progressRate() const { return m_progressRate; }
    qint64 uploadDateSize() const { return m_uploadDateSize; }
    const SlicingUploadConfig &config() const { return m_config; }
    QString filePath() const { return m_filePath; }
    quint64 fileStatus() const { return m_fileStatus; }
    QString md5String() const { return m_md5String; }
    const QList<QXStreamFragment> &streamFragments() const { return m_streamFragments; }
    QString bizId() const { return m_bizId; }

private:
    QXFileStreamSeparation() = default;
    QFile *modeHandle() const;

    QString m_fileName;
    quint64 m_fileSize = 0;
    std::unique_ptr<QFile> m_readFileHandle;
    std::unique_ptr<QFile> m_writeFileHandle;
    bool m_isReadOperation = false;
    double m_progressRate = 0;
    qint64 m_uploadDateSize = 0;
    SlicingUploadConfig m_config;
    QString m_filePath;
    quint64 m_fileStatus = 0;
    QString m_md5String;
    QList<QXStreamFragment> m_streamFragments;
    QString m_bizId;
};
