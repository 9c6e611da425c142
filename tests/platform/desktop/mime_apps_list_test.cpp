// The user's default programs: the entry becomes the one default of its types under
// [Default Applications], as `xdg-mime default` would make it, and every other byte stays.
// What stands at the entry's or the list's path is read back only when it is a regular file of
// a sensible size.
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/MimeAppsList.h"
#include "support/CraftedFiles.h"
#include "support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::DesktopEntry;
using platform::MimeAppsList;

namespace {

const QString kScheme = QStringLiteral("wx3f8a6c1e0b9d4725");
const QString kType = QStringLiteral("x-scheme-handler/wx3f8a6c1e0b9d4725");
const QByteArray kOwnLine = QByteArrayLiteral("x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;");

// Fresh XDG data and configuration folders for the case, the process's own put back after it.
class UserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        restore("XDG_CONFIG_HOME", savedConfig);
        restore("XDG_DATA_HOME", savedData);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    static void writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static struct stat statusOf(const QString &path, bool followLink = true)
    {
        struct stat status{};
        const QByteArray native = QFile::encodeName(path);
        EXPECT_EQ(followLink ? ::stat(native.constData(), &status) : ::lstat(native.constData(), &status), 0);
        return status;
    }

    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir config;
    QTemporaryDir data;
};

TEST(MimeAppsList, MakesTheEntryTheDefaultAndKeepsEveryOtherByte)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"no file", "", "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"only other sections",
         "# mine\n[Added Associations]\nimage/png=viewer.desktop;\n",
         "# mine\n[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"a section with other defaults, before another section without a last line end",
         "[Default Applications]\ntext/html=browser.desktop\n\n[Removed Associations]\ntext/plain=editor.desktop;",
         "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n\n"
         "[Removed Associations]\ntext/plain=editor.desktop;"},
        {"the section last, without a last line end",
         "[Default Applications]\ntext/html=browser.desktop",
         "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"another program was the default",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;old.desktop;\ntext/html=browser.desktop\n",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\ntext/html=browser.desktop\n"},
        {"already the default", "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"the type only in another section",
         "[Added Associations]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"lines ended by CR LF",
         "[Default Applications]\r\ntext/html=browser.desktop\r\n[Added Associations]\r\nimage/png=viewer.desktop;\r\n",
         "[Default Applications]\r\ntext/html=browser.desktop\r\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\r\n"
         "[Added Associations]\r\nimage/png=viewer.desktop;\r\n"},
        {"a CR LF line that named another program",
         "[Default Applications]\r\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;\r\ntext/html=browser.desktop\r\n",
         "[Default Applications]\r\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\r\ntext/html=browser.desktop\r\n"},
        {"a Latin-1 comment",
         "# caf\xe9 cr\xe8me\n[Default Applications]\n# na\xefve\ntext/html=browser.desktop\n",
         "# caf\xe9 cr\xe8me\n[Default Applications]\n# na\xefve\ntext/html=browser.desktop\n"
         "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"binary bytes",
         QByteArrayLiteral("\x00\xff\xfe\x80\n\x01\x02\xc3\n"),
         QByteArrayLiteral("\x00\xff\xfe\x80\n\x01\x02\xc3\n\n[Default Applications]\n"
                           "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MimeAppsList::withDefaults(c.before, {kType}, QStringLiteral("Zanq_p.desktop")).toStdString(),
                  c.after.toStdString());
    }
}

// Other programs own the file: what they wrote comes back byte for byte, with the file's mode,
// and a second start writes nothing.
TEST_F(UserFolders, KeepsTheUsersFileByteForByteAndItsMode)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        mode_t mode;
    };
    const Case cases[] = {
        {"a Latin-1 comment", "# caf\xe9\n[Added Associations]\nimage/png=viewer.desktop;\n", 0644},
        {"binary bytes", QByteArrayLiteral("\x00\xff\xfe\n\x80\r\x81\n"), 0640},
        {"a file of the desktop", "[Added Associations]\ntext/plain=editor.desktop;\n", 0664},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(MimeAppsList::path(), c.before, c.mode);
        ASSERT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
        EXPECT_EQ(readFile(MimeAppsList::path()).toStdString(),
                  (c.before + "\n[Default Applications]\n" + kOwnLine + "\n").toStdString());
        EXPECT_EQ(statusOf(MimeAppsList::path()).st_mode & 07777, c.mode);

        const ino_t written = statusOf(MimeAppsList::path()).st_ino;
        EXPECT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
        EXPECT_EQ(statusOf(MimeAppsList::path()).st_ino, written);
        QFile::remove(MimeAppsList::path());
    }
    // A new file is the program's own and private.
    ASSERT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
    EXPECT_EQ(statusOf(MimeAppsList::path()).st_mode & 07777, 0600u);
}

TEST_F(UserFolders, WritesTheUsersFileThroughALinkAndOnlyWhenItChanges)
{
    // Kept elsewhere and linked, as people keep their settings in a folder of their own.
    QFile kept(config.filePath("kept.list"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("[Default Applications]\ntext/html=browser.desktop\n");
    kept.close();
    ASSERT_TRUE(QFile::link(kept.fileName(), MimeAppsList::path()));

    EXPECT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
    EXPECT_TRUE(QFileInfo(MimeAppsList::path()).isSymLink()) << "the link stays";
    EXPECT_EQ(readFile(kept.fileName()), "[Default Applications]\ntext/html=browser.desktop\n" + kOwnLine + "\n");
    // An atomic write is a new file: the same one means nothing was written.
    const ino_t written = statusOf(kept.fileName()).st_ino;
    EXPECT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
    EXPECT_EQ(statusOf(kept.fileName()).st_ino, written);
}

// A named pipe would hold the program for good, a device or a huge file would take its memory:
// whatever stands at either path and is no regular file of a sensible size is left as it is,
// with a log line, and the other file is still written.
TEST_F(UserFolders, LeavesAloneWhatIsNoRegularFileOfASensibleSize)
{
    struct Target
    {
        const char *name;
        QString path;
        qint64 maximumBytes;
    };
    const Target targets[] = {
        {"the entry", DesktopEntry::path(QStringLiteral("Zanq_p")), DesktopEntry::kMaximumBytes},
        {"the list", MimeAppsList::path(), MimeAppsList::kMaximumBytes},
    };
    for (const Target &target : targets) {
        for (const testsupport::CraftedFile planted : testsupport::kCraftedFiles) {
            SCOPED_TRACE(::testing::Message() << target.name << ": " << testsupport::describe(planted));
            QFile::remove(DesktopEntry::path(QStringLiteral("Zanq_p")));
            QFile::remove(MimeAppsList::path());
            ASSERT_TRUE(QFileInfo(target.path).dir().mkpath(QStringLiteral(".")));
            ASSERT_TRUE(testsupport::plantCrafted(planted, target.path, target.maximumBytes));
            const struct stat before = statusOf(target.path, false);

            testsupport::LogLines log;
            EXPECT_EQ(DesktopEntry::install(QStringLiteral("Zanq_p"), QStringLiteral("Zanq_p"), {kScheme}),
                      DesktopEntry::Result::Failed);
            EXPECT_EQ(log.count(QStringLiteral("left %1 as it is").arg(target.path)), 1) << log.text().toStdString();

            const struct stat after = statusOf(target.path, false);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_size, before.st_size);
            // The program goes on: the other file is written.
            if (target.path == MimeAppsList::path())
                EXPECT_TRUE(QFileInfo(DesktopEntry::path(QStringLiteral("Zanq_p"))).isFile());
            else
                EXPECT_TRUE(readFile(MimeAppsList::path()).contains(kOwnLine));
        }
    }
}

} // namespace
