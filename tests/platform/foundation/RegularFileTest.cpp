#include "platform/foundation/RegularFile.h"
#include "support/CraftedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using platform::RegularFile;

namespace {

// Every way of asking gives the same answer: only a regular file within the bound is read, and
// what is refused is refused at once, without waiting for a writer or reading a device.
TEST(RegularFile, ReadsOnlyARegularFileWithinItsBound)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &path)> make;
        qint64 bound;
        std::optional<QByteArray> read; // nothing: refused
        const char *why;
    };
    const auto file = [](const QByteArray &content) {
        return [content](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
        };
    };
    const auto crafted = [](testsupport::CraftedFile kind) {
        return [kind](const QString &path) { return testsupport::plantCrafted(kind, path, 0); };
    };
    const QList<Case> cases = {
        {"a file as long as the bound", file("12345"), 5, "12345", ""},
        {"an empty file", file(""), 5, "", ""},
        {"a file without a bound", file("12345"), RegularFile::kNoBound, "12345", ""},
        {"a file one byte over the bound", file("123456"), 5, std::nullopt, "larger than 5 bytes"},
        {"a named pipe", crafted(testsupport::CraftedFile::NamedPipe), 5, std::nullopt, "not a regular file"},
        {"a link to /dev/zero", crafted(testsupport::CraftedFile::LinkToDevZero), RegularFile::kNoBound, std::nullopt,
         "not a regular file"},
        {"a folder", [](const QString &path) { return QDir().mkdir(path); }, 5, std::nullopt, "not a regular file"},
        {"nothing", [](const QString &) { return true; }, 5, std::nullopt, "No such file"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::number(++n));
        ASSERT_TRUE(c.make(path));

        QFile opened;
        QString whyOpen;
        EXPECT_EQ(RegularFile::open(opened, path, &whyOpen, c.bound), c.read.has_value());
        EXPECT_EQ(opened.isOpen(), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(opened.readAll(), *c.read);
        } else {
            EXPECT_TRUE(whyOpen.contains(QLatin1String(c.why))) << whyOpen.toStdString();
        }

        QByteArray contents = "left over";
        QString why;
        EXPECT_EQ(RegularFile::readAll(path, c.bound, &contents, &why), c.read.has_value());
        EXPECT_EQ(contents, c.read.value_or(QByteArray()));
        if (!c.read) {
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        }
        if (testsupport::holdsCrafted(testsupport::CraftedFile::NamedPipe, path, 0)) {
            EXPECT_TRUE(testsupport::pipeHasNoReader(path)) << "no reader is left waiting";
        }
    }
}

// The size seen at open is no promise: a file may grow while it is read. The system's own files
// show it without waiting for another writer: /proc/self/cmdline is a regular file that reports
// a size of 0 and holds the program's command line.
TEST(RegularFile, ReadsWhatAFileHoldsNotTheSizeItToldAtOpen)
{
    const QString grown = QStringLiteral("/proc/self/cmdline");
    QFile reference(grown);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    const QByteArray held = reference.readAll();
    ASSERT_EQ(QFileInfo(grown).size(), 0);
    ASSERT_GT(held.size(), 1);

    QByteArray contents;
    QString why;
    EXPECT_TRUE(RegularFile::readAll(grown, held.size(), &contents, &why)) << why.toStdString();
    EXPECT_EQ(contents, held);
    EXPECT_TRUE(RegularFile::readAll(grown, RegularFile::kNoBound, &contents, &why)) << why.toStdString();
    EXPECT_EQ(contents, held);
    EXPECT_FALSE(RegularFile::readAll(grown, held.size() - 1, &contents, &why)) << "grown past the bound";
    EXPECT_EQ(contents, QByteArray());
    EXPECT_TRUE(why.contains(QStringLiteral("larger than %1 bytes").arg(held.size() - 1))) << why.toStdString();
}

} // namespace
