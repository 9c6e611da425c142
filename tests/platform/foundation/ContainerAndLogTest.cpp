/*
 * These tests cover AppContainer and Log. AppContainer takes its home from setHome or, when that
 * is given an empty string, from ZANQ_HOME. It creates directories owner-only and refuses paths
 * that leave the home. Log sends each line to the registered sinks and to
 * Library/Logs/diagnostic.log under the home, written owner-only. It will not write through a
 * symlink or into a named pipe at that path, and it rotates the file to ".1" past a bound. Cases
 * that move the home to a temporary directory set it back to testsupport::currentHome before
 * returning.
 */
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "support/CraftedFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include "FileModes.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using platform::AppContainer;

namespace {

TEST(AppContainer, HomeComesFromTheEnvironmentAndPathsStayInside)
{
    QTemporaryDir env;
    const QString home = env.path() + QStringLiteral("/zanq-home");
    qputenv("ZANQ_HOME", QFile::encodeName(home));
    // An empty home makes AppContainer fall back to ZANQ_HOME, as the next check expects.
    AppContainer::setHome(QString());
    EXPECT_EQ(AppContainer::home(), home);
    EXPECT_EQ(fileMode(home), 0700);
    // filePath also creates the missing parent directories, as the check after it shows.
    EXPECT_EQ(AppContainer::filePath(QStringLiteral("Library/a/b.txt")), home + QStringLiteral("/Library/a/b.txt"));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Library/a")).isDir());
    // Parent references that climb out and absolute paths give empty results from both filePath
    // and directory.
    for (const QString &escape : {QStringLiteral("../x"), QStringLiteral("a/../../x"), QStringLiteral("/etc/x")}) {
        EXPECT_TRUE(AppContainer::filePath(escape).isEmpty()) << escape.toStdString();
        EXPECT_TRUE(AppContainer::directory(escape).isEmpty()) << escape.toStdString();
    }
    qunsetenv("ZANQ_HOME");
    AppContainer::setHome(testsupport::currentHome());
}

TEST(Log, LinesReachSinksAndTheDiagnosticFile)
{
    QStringList seen;
    const int sink = platform::Log::addSink([&](const QString &line) { seen << line; });
    platform::log(QStringLiteral("first line"));
    // The sink misses the second line, but the file still receives both.
    platform::Log::removeSink(sink);
    platform::log(QStringLiteral("second line"));

    EXPECT_EQ(seen, QStringList{QStringLiteral("first line")});
    // Without the flush, buffered lines might not be in the file yet.
    platform::Log::flush();
    QFile file(AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // Lines may carry a prefix, so only their ends are compared.
    EXPECT_TRUE(lines[0].endsWith("first line"));
    EXPECT_TRUE(lines[1].endsWith("second line"));
    EXPECT_EQ(fileMode(file.fileName()), 0600);
}

// Someone else's file linked in at the log's path must not grow by the log's lines.
TEST(Log, ALinkAtTheDiagnosticFilesPathIsNotFollowed)
{
    QTemporaryDir env;
    const QString victim = env.filePath(QStringLiteral("someone-elses.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
    }
    AppContainer::setHome(env.filePath(QStringLiteral("home")));
    const QString logPath = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
    // The link is planted after filePath has created Library/Logs, where the log would open its
    // file.
    ASSERT_TRUE(QFile::link(victim, logPath));

    platform::log(QStringLiteral("a line for the diagnostic log"));
    platform::Log::flush();
    AppContainer::setHome(testsupport::currentHome());

    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("theirs\n"));
    // The link itself is left in place rather than replaced.
    EXPECT_TRUE(QFileInfo(logPath).isSymLink());
}

// What standard error receives while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // Flushes first, so output buffered before the capture does not land in the temporary
        // file.
        std::fflush(stderr);
        // Keeps a duplicate of the real standard error. The dup2 that follows points descriptor 2
        // at the temporary file.
        m_saved = ::dup(STDERR_FILENO);
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    // Restores first, so everything written so far is flushed into the file before it is read
    // back. Later output goes to the real standard error.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // -1 means already restored, so the destructor does nothing after text() has run.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A named pipe at the log's path is refused without waiting: opened for writing it would hold
// the writer until some reader came, and with it every later line, each flush and the quit; with
// a reader, the lines would go to whoever reads.
TEST(Log, ANamedPipeAtTheDiagnosticFilesPathIsRefusedWithoutWaiting)
{
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "someone reads the pipe" : "nobody reads the pipe");
        QTemporaryDir env;
        AppContainer::setHome(env.filePath(QStringLiteral("home")));
        const QString logPath = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
        ASSERT_TRUE(testsupport::plantCrafted(testsupport::CraftedFile::NamedPipe, logPath, 0));
        // O_NONBLOCK lets the reader open without waiting for a writer to appear.
        const int reader = read ? ::open(QFile::encodeName(logPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

        StandardErrorCapture standardError;
        platform::log(QStringLiteral("a line for the diagnostic log"));
        platform::Log::flush();
        AppContainer::setHome(testsupport::currentHome());
        // text() also puts standard error back before the checks.
        const QByteArray said = standardError.text();
        EXPECT_TRUE(said.contains("a line for the diagnostic log")) << said.toStdString();
        EXPECT_TRUE(said.contains("diagnostic.log refused (")) << said.toStdString();
        if (reader >= 0) {
            char got[256];
            // With the pipe empty, the read returns 0 when no writer holds it or -1 with EAGAIN.
            // Either way, no line arrived.
            EXPECT_LE(::read(reader, got, sizeof got), 0) << "no line reaches the pipe";
            ::close(reader);
        }
    }
}

// A log that someone floods stays within its bound on disk: past it the file moves to ".1"
// (the one before is dropped) and a new one begins, so the newest lines are kept.
TEST(Log, TheDiagnosticFileKeepsTheNewestLinesWithinItsBound)
{
    QTemporaryDir env;
    AppContainer::setHome(env.filePath(QStringLiteral("home")));
    const QString logPath = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
    const QString olderPath = logPath + QStringLiteral(".1");
    // Each line is a little over 65,536 characters.
    const QString filler(64 * 1024, QLatin1Char('x'));
    const qint64 bound = platform::Log::maximumFileBytes;
    const int linesPerFile = int(bound / filler.size());
    {
        StandardErrorCapture standardError; // the lines go there too
        // About three files' worth of lines, so the file rotates at least twice and the first
        // rotated file is dropped.
        for (int i = 0; i < 3 * linesPerFile; ++i)
            platform::log(QStringLiteral("line %1 %2").arg(i).arg(filler));
        platform::log(QStringLiteral("the newest line"));
        platform::Log::flush();
    }
    AppContainer::setHome(testsupport::currentHome());

    QFile current(logPath);
    QFile older(olderPath);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_LE(current.size(), bound);
    EXPECT_LE(older.size(), bound);
    EXPECT_GT(current.size() + older.size(), bound) << "no more is dropped than the bound asks";
    const QByteArray newest = current.readAll();
    EXPECT_TRUE(newest.endsWith("the newest line\n"));
    const QByteArray kept = older.readAll();
    // The moved file's last line is the one right before the current file's first.
    const QByteArray lastMoved = kept.chopped(1).mid(kept.chopped(1).lastIndexOf('\n') + 1);
    const QByteArray firstCurrent = newest.left(newest.indexOf('\n'));
    // Field 4 is i when three space-separated fields precede "line" in each written line. value()
    // yields an empty field, and so 0, when there are fewer.
    const int movedNumber = lastMoved.split(' ').value(4).toInt();
    EXPECT_EQ(firstCurrent.split(' ').value(4).toInt(), movedNumber + 1);
    // The line numbers kept in ".1" start near the third file's worth, which shows the earliest
    // rotation was dropped.
    EXPECT_GT(movedNumber, 2 * linesPerFile - 2) << "the oldest lines went with the first file moved aside";
    EXPECT_EQ(fileMode(logPath), 0600);
}

} // namespace
