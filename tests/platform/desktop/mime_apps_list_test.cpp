// The user's default programs: the entry becomes the one default of its types under
// [Default Applications], as `xdg-mime default` would make it, and every other line stays.
#include "platform/desktop/MimeAppsList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::MimeAppsList;

namespace {

const QString kType = QStringLiteral("x-scheme-handler/wx3f8a6c1e0b9d4725");

struct Case
{
    const char *name;
    const char *before;
    const char *after;
};

TEST(MimeAppsList, MakesTheEntryTheDefaultAndKeepsEveryOtherLine)
{
    const Case cases[] = {
        {"no file", "", "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"only other sections",
         "# mine\n[Added Associations]\nimage/png=viewer.desktop;\n",
         "# mine\n[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"a section with other defaults, before another section",
         "[Default Applications]\ntext/html=browser.desktop\n\n[Removed Associations]\ntext/plain=editor.desktop;",
         "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n\n"
         "[Removed Associations]\ntext/plain=editor.desktop;\n"},
        {"another program was the default",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;old.desktop;\ntext/html=browser.desktop\n",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\ntext/html=browser.desktop\n"},
        {"already the default", "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n",
         "[Default Applications]\nx-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
        {"the type only in another section",
         "[Added Associations]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/wx3f8a6c1e0b9d4725=other.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/wx3f8a6c1e0b9d4725=Zanq_p.desktop;\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MimeAppsList::withDefaults(QString::fromUtf8(c.before), {kType}, QStringLiteral("Zanq_p.desktop")),
                  QString::fromUtf8(c.after));
    }
}

TEST(MimeAppsList, WritesTheUsersFileThroughALinkAndOnlyWhenItChanges)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Kept elsewhere and linked, as people keep their settings in a folder of their own.
    QFile kept(config.filePath("kept.list"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("[Default Applications]\ntext/html=browser.desktop\n");
    kept.close();
    ASSERT_TRUE(QFile::link(kept.fileName(), MimeAppsList::path()));

    EXPECT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
    EXPECT_TRUE(QFileInfo(MimeAppsList::path()).isSymLink()) << "the link stays";
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[Default Applications]\ntext/html=browser.desktop\n" + kType.toUtf8() + "=Zanq_p.desktop;\n");
    kept.close();
    // An atomic write is a new file: the same one means nothing was written.
    auto inode = [&] {
        struct stat status {};
        ::stat(QFile::encodeName(kept.fileName()).constData(), &status);
        return status.st_ino;
    };
    const ino_t written = inode();
    EXPECT_TRUE(MimeAppsList::setDefaults({kType}, QStringLiteral("Zanq_p.desktop")));
    EXPECT_EQ(inode(), written);
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
