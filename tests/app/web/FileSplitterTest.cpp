// Cutting a file into upload fragments, its digest, reading fragments back and the archive form.
#include "app/web/QXFileStreamSeparation.h"
#include "support/CraftedFiles.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>


namespace {

// On its own, i * 7 repeats every 256 bytes, and 524288 * 7 is a multiple of 256. Only the i /
// 4099 term tells fragment starts apart: byte 0 is 0, and byte 524288 has 127 added. Fragments
// read from the wrong offset therefore change the joined bytes.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4099) & 0xff);
    return bytes;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    // The returned path is used even if opening failed; that failure shows only as a failed
    // expectation.
    const QString path = testsupport::currentHome() + '/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(FileSplitter, CutsIntoFixedFragmentsWithTheFilesDigest)
{
    constexpr quint64 part = QXFileStreamSeparation::fragmentLength;
    struct Case
    {
        qint64 size;
        QList<QPair<quint64, quint64>> fragments; // offset, size
    };
    // A 0-byte file cuts into no fragments and exactly 524288 bytes into one. A single extra byte
    // adds a second fragment, 1 byte long at offset 524288.
    const Case cases[] = {
        {0, {}},
        {524288, {{0, part}}},
        {524289, {{0, part}, {part, 1}}},
        {1048576, {{0, part}, {part, part}}},
    };
    // A fragment id is 40 lowercase hexadecimal characters, and each fragment in one file must
    // have a different id.
    const QRegularExpression fragmentId(QStringLiteral("^[0-9a-f]{40}$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = patternBytes(c.size);
        const QString path = writeFile(QStringLiteral("f%1.bin").arg(c.size), bytes);
        // true opens the file for reading and cuts it. The write mode, false, is used further
        // down.
        const auto splitter = QXFileStreamSeparation::initFileOperationAtPath(path, true, {});
        ASSERT_TRUE(splitter);
        EXPECT_EQ(splitter->fileSize(), quint64(c.size));
        EXPECT_EQ(splitter->fileName(), QStringLiteral("f%1.bin").arg(c.size));
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        EXPECT_EQ(splitter->md5String(), md5);
        EXPECT_EQ(QXFileStreamSeparation::fileKeyMD5WithPath(path), md5);
        // The bizId is 36 characters long and holds no lowercase letters.
        EXPECT_EQ(splitter->bizId().size(), 36);
        EXPECT_EQ(splitter->bizId(), splitter->bizId().toUpper());
        EXPECT_EQ(splitter->progressRate(), 0.0);
        EXPECT_EQ(splitter->uploadDateSize(), 0);

        QList<QPair<quint64, quint64>> cut;
        QSet<QString> ids;
        QByteArray joined;
        for (const QXStreamFragment &fragment : splitter->streamFragments()) {
            cut.append({fragment.fragementOffset, fragment.fragmentSize});
            EXPECT_TRUE(fragmentId.match(fragment.fragmentId).hasMatch()) << fragment.fragmentId.toStdString();
            EXPECT_FALSE(fragment.fragmentStatus);
            ids.insert(fragment.fragmentId);
            // Reading every fragment in order and joining the results must give back the file's
            // bytes exactly.
            joined += splitter->readDateOfFragment(&fragment);
        }
        EXPECT_EQ(cut, c.fragments);
        EXPECT_EQ(ids.size(), cut.size());
        EXPECT_EQ(joined, bytes);
    }
    // f0.bin holds zero bytes, so its digest is the MD5 of empty input.
    EXPECT_EQ(QXFileStreamSeparation::fileKeyMD5WithPath(testsupport::currentHome() + "/f0.bin"),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(FileSplitter, FragmentsStayReadableAfterRemovalUntilTheHandleIsClosed)
{
    const QByteArray bytes = patternBytes(600000);
    // 600000 bytes make two fragments: 524288 bytes, then 75712 bytes starting at offset 524288.
    const QString path = writeFile(QStringLiteral("gone.jpeg"), bytes);
    const auto splitter = QXFileStreamSeparation::initFileOperationAtPath(path, true, {});
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(QFile::remove(path));
    const QXStreamFragment &second = splitter->streamFragments().at(1);
    // The file is gone by name, but its already opened handle still reads the second fragment.
    EXPECT_EQ(splitter->readDateOfFragment(&second), bytes.mid(524288));

    // A null fragment gives a null array. The fragment that can no longer be read gives an empty
    // one, and the test keeps these two apart.
    EXPECT_TRUE(splitter->readDateOfFragment(nullptr).isNull());
    EXPECT_TRUE(splitter->readDateOfFragment(&second).isEmpty());
}

TEST(FileSplitter, MissingFilesAndUnreadableDigests)
{
    const QString missing = testsupport::currentHome() + "/missing.bin";
    // Read mode needs an existing file. The digest of a missing path, or of an empty one, is a
    // null string rather than an empty one.
    EXPECT_FALSE(QXFileStreamSeparation::initFileOperationAtPath(missing, true, {}));
    EXPECT_TRUE(QXFileStreamSeparation::fileKeyMD5WithPath(missing).isNull());
    EXPECT_TRUE(QXFileStreamSeparation::fileKeyMD5WithPath(QString()).isNull());

    // Write mode makes the file, keeps what it holds and cuts nothing.
    const auto writer = QXFileStreamSeparation::initFileOperationAtPath(missing, false, {});
    ASSERT_TRUE(writer);
    writer->writeData("abc");
    // The offset after writing 3 bytes is 3. A writer cuts no fragments.
    EXPECT_EQ(writer->offsetInFile(), 3u);
    writer->closeFile();
    EXPECT_TRUE(writer->streamFragments().isEmpty());
    const auto again = QXFileStreamSeparation::initFileOperationAtPath(missing, false, {});
    ASSERT_TRUE(again);
    // Opening in write mode again keeps the 3 bytes, so the end lies at 3.
    EXPECT_EQ(again->seekToEndOfFile(), 3u);
}

// Opening a named pipe waits for a writer that may never come and /dev/zero has no end: the
// splitter reads neither, whatever road leads it there, and says so in the log.
TEST(FileSplitter, ReadsNothingButRegularFiles)
{
    const QString pipe = testsupport::currentHome() + "/pipe.jpeg";
    ASSERT_TRUE(testsupport::plantCrafted(testsupport::CraftedFile::NamedPipe, pipe, 0));
    const QString zeros = testsupport::currentHome() + "/zeros.jpeg";
    ASSERT_TRUE(testsupport::plantCrafted(testsupport::CraftedFile::LinkToDevZero, zeros, 0));
    // The restored splitter below is given one 1024-byte fragment to read from each crafted path.
    QXStreamFragment fragment;
    fragment.fragmentSize = 1024;
    for (const QString &path : {pipe, zeros}) {
        SCOPED_TRACE(path.toStdString());
        testsupport::LogLines log;
        // Both modes, the digest and the archive reader all refuse the pipe and the link to
        // /dev/zero alike.
        EXPECT_FALSE(QXFileStreamSeparation::initFileOperationAtPath(path, true, {}));
        EXPECT_FALSE(QXFileStreamSeparation::initFileOperationAtPath(path, false, {}));
        EXPECT_TRUE(QXFileStreamSeparation::fileKeyMD5WithPath(path).isNull());
        EXPECT_FALSE(QXFileStreamSeparation::unArcherThePlist(path).isValid());
        // A splitter restored from its archive opens the path that the archive names.
        const auto restored = QXFileStreamSeparation::initWithCoder(
            {{QStringLiteral("filePath"), path}, {QStringLiteral("streamFragments"), QVariantList{fragment.encodeWithCoder()}}});
        // Reading through a splitter restored from an archive refuses the path too and returns
        // empty bytes. The path then appears in the log.
        EXPECT_TRUE(restored->readDateOfFragment(&restored->streamFragments().first()).isEmpty());
        EXPECT_TRUE(log.contains(path)) << log.text().toStdString();
    }
}

TEST(FileSplitter, ArchiveRestoresEveryFieldAndLeavesProgressAsStored)
{
    // 1100000 bytes make three fragments: 524288, 524288 and 51424 bytes.
    const QByteArray bytes = patternBytes(1100000);
    const QString path = writeFile(QStringLiteral("kept.mp4"), bytes);
    const auto splitter = QXFileStreamSeparation::initFileOperationAtPath(path, true, {});
    ASSERT_TRUE(splitter);
    QVariantMap coder = splitter->encodeWithCoder();
    // The progress fields are changed in the archive, so equal values after restoring show they
    // are taken as stored and not recomputed from the file.
    coder.insert(QStringLiteral("progressRate"), 0.25);
    coder.insert(QStringLiteral("uploadDateSize"), 77);
    coder.insert(QStringLiteral("fileStatus"), 3);
    const QString archive = testsupport::currentHome() + "/splitter.archive";
    QXFileStreamSeparation::archerTheDictionary(coder, archive);

    const auto restored = QXFileStreamSeparation::initWithCoder(QXFileStreamSeparation::unArcherThePlist(archive).toMap());
    EXPECT_EQ(restored->progressRate(), 0.25);
    EXPECT_EQ(restored->uploadDateSize(), 77);
    EXPECT_EQ(restored->fileStatus(), 3u);
    EXPECT_EQ(restored->fileName(), splitter->fileName());
    EXPECT_EQ(restored->fileSize(), splitter->fileSize());
    EXPECT_EQ(restored->filePath(), path);
    EXPECT_EQ(restored->md5String(), splitter->md5String());
    EXPECT_EQ(restored->bizId(), splitter->bizId());
    ASSERT_EQ(restored->streamFragments().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(restored->streamFragments().at(i).fragmentId, splitter->streamFragments().at(i).fragmentId);
        EXPECT_EQ(restored->streamFragments().at(i).fragementOffset, splitter->streamFragments().at(i).fragementOffset);
        EXPECT_EQ(restored->streamFragments().at(i).fragmentSize, splitter->streamFragments().at(i).fragmentSize);
    }
    // A restored splitter opens its own handle for reading.
    EXPECT_EQ(restored->readDateOfFragment(&restored->streamFragments().at(2)), bytes.mid(2 * 524288));

    // A path with no archive gives an invalid QVariant.
    EXPECT_FALSE(QXFileStreamSeparation::unArcherThePlist(testsupport::currentHome() + "/none").isValid());
}
