// The single-instance socket: only a private folder holds it, a socket or a folder of another
// user is never used, and a connection from another user is refused before anything is read.
#include "platform/foundation/AppContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/desktop/InstanceChannel.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::InstanceChannel;

namespace {

// User and group id that the root-only cases give files and the forked child; the log lines
// checked below quote this same id.
constexpr uid_t kNobody = 65534;

// Sets an environment variable for the length of a case.
class ScopedEnvironment
{
public:
    // Saves the old value and whether the variable existed before overwriting it; an empty QString
    // still sets the variable, to an empty value, rather than unsetting it.
    ScopedEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    // A variable that was absent before the case is unset again instead of being left empty.
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller passes a string
    // literal.
    const char *m_name;
    QByteArray m_saved;
    // Needed because qgetenv gives an empty array both for an unset and for an empty variable.
    bool m_wasSet;
};

// Collects, in order, every address the application hands over, and reports each as handled, so a
// case can check exactly which addresses arrived.
class RecordingDelegate : public platform::ApplicationDelegate
{
public:
    bool didFinishLaunching(const QVariantMap &) override { return true; }
    bool openURL(const QUrl &url, const QVariantMap &) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Effective user id: only root can chown to another user or start a process as one.
bool isRoot() { return ::geteuid() == 0; }

// chmod after mkpath sets the exact mode whatever the umask, which matters for 0777 and 01777;
// both results are ignored and the path is returned for use inline.
QString makeFolder(const QString &path, mode_t mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// Each case gets a fresh scratch folder and its delegate on the shared application; TearDown
// clears the delegate so the application never keeps a pointer to a destroyed fixture.
class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        platform::Application::shared()->setDelegate(&delegate);
    }
    void TearDown() override { platform::Application::shared()->setDelegate(nullptr); }

    QTemporaryDir scratch;
    RecordingDelegate delegate;
};

struct FolderCase
{
    const char *name;
    mode_t mode;
    // As root the folder is really chowned; otherwise it is judged for the id one above our own.
    bool otherOwner;
    // The path judged is a symbolic link to the folder, not the folder itself.
    bool link;
    const char *refusal; // empty: the folder is private
};

TEST_F(InstanceChannelTest, OnlyAFolderOfTheUserThatOthersCannotWriteIsPrivate)
{
    // Only write access for group or others is refused: 0755 passes, 0770 fails, and 01777 fails
    // even with the sticky bit, its mode quoted as 1777.
    const FolderCase cases[] = {
        {"owner only", 0700, false, false, ""},
        {"others may read", 0755, false, false, ""},
        {"group may write", 0770, false, false, "others may write it (mode 0770)"},
        {"anyone may write", 0777, false, false, "others may write it (mode 0777)"},
        {"sticky and shared, like /tmp", 01777, false, false, "others may write it (mode 1777)"},
        {"a link to a private folder", 0700, false, true, "it is no folder"},
        {"another user's", 0700, true, false, "it belongs to user id"},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = makeFolder(scratch.filePath(QString::fromLatin1(c.name)), c.mode);
        QString path = folder;
        if (c.link) {
            path = folder + QStringLiteral(".link");
            // A link to a private folder is still refused as "it is no folder", so the check must
            // not follow links.
            ASSERT_TRUE(QFile::link(folder, path));
        }
        // As root a real other owner; otherwise the folder is judged for another user.
        uid_t user = ::getuid();
        if (c.otherOwner) {
            if (isRoot())
                ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
            else
                user = ::getuid() + 1;
        }
        const QString refusal = InstanceChannel::folderRefusal(path, user);
        // A refusal is compared by prefix because its text goes on after it, for example with the
        // owner's id.
        if (*c.refusal)
            EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
    // A missing path is refused as unreadable; a plain file gets exactly "it is no folder", with
    // nothing after it.
    EXPECT_TRUE(InstanceChannel::folderRefusal(scratch.filePath("missing"), ::getuid()).startsWith("it cannot be read"));
    QFile plain(scratch.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_EQ(InstanceChannel::folderRefusal(plain.fileName(), ::getuid()), "it is no folder");
}

TEST_F(InstanceChannelTest, TheSocketLiesInTheRuntimeFolderOrInAPrivateFolderOfOurOwn)
{
    const QString runtime = makeFolder(scratch.filePath("runtime"), 0700);
    const QString temp = makeFolder(scratch.filePath("tmp"), 01777);
    // TMPDIR stays set, to a sticky folder open to all like /tmp, for the whole case; the inner
    // scope puts XDG_RUNTIME_DIR back before the loop.
    ScopedEnvironment tmpdir("TMPDIR", temp);
    {
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(QFileInfo(InstanceChannel::socketPath()).path(), runtime);
    }
    // A runtime folder that others may write, or none at all: a 0700 folder of our own.
    const QString own = temp + QStringLiteral("/zanq-runtime-%1").arg(::getuid());
    // A folder open to all, then an empty XDG_RUNTIME_DIR; both must lead to the same 0700 folder
    // under TMPDIR.
    for (const QString &shared : {makeFolder(scratch.filePath("shared"), 0777), QString()}) {
        SCOPED_TRACE(shared.toStdString());
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", shared);
        EXPECT_EQ(QFileInfo(InstanceChannel::socketPath()).path(), own);
        // A hex mask over Qt's permission flags that covers every group and other bit.
        EXPECT_EQ(QFileInfo(own).permissions() & 0x0077, 0) << "the folder is the owner's only";
        EXPECT_EQ(InstanceChannel::folderRefusal(own, ::getuid()), "");
    }
}

// Somebody made our temporary folder's name first, open to all: nothing is sent there or taken
// from it, and the socket moves into the container, where a later start still reaches this one.
TEST_F(InstanceChannelTest, AForeignTemporaryFolderGivesWayToTheContainers)
{
    const QString temp = makeFolder(scratch.filePath("tmp"), 01777);
    ScopedEnvironment tmpdir("TMPDIR", temp);
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", QString());
    // The folder's name is taken in advance and left open to all (and owned by the other id when
    // run as root), so the channel has to refuse it.
    const QString own = makeFolder(temp + QStringLiteral("/zanq-runtime-%1").arg(::getuid()), 0777);
    if (isRoot()) {
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), kNobody, kNobody), 0);
    }
    testsupport::LogLines log;

    const QString container = platform::AppContainer::directory(QStringLiteral("tmp"));
    EXPECT_EQ(QFileInfo(InstanceChannel::socketPath()).path(), container);
    // The listener in the container must still receive what a later start forwards.
    InstanceChannel running;
    ASSERT_TRUE(running.listen());
    const QUrl reply("wx0123456789abcdef://oauth?code=c&state=s");
    InstanceChannel later;
    EXPECT_TRUE(later.forwardToRunningInstance({reply}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.opened.isEmpty(); }));
    EXPECT_EQ(delegate.opened, QList<QUrl>{reply});
    EXPECT_TRUE(log.contains(QStringLiteral("refused the folder ") + own)) << log.text().toStdString();
    // Hidden and system entries are counted too: not even a leftover socket may be made there.
    EXPECT_TRUE(QDir(own).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A socket path the kernel cannot take is never tried: the folder is passed over, logged.
TEST_F(InstanceChannelTest, AFolderTooDeepForASocketPathIsPassedOver)
{
    // A 100-character name pushes every candidate socket path past what the socket-address
    // structure can hold.
    const QString deep = scratch.filePath(QString(100, QLatin1Char('d')));
    const QString runtime = makeFolder(deep + QStringLiteral("/runtime"), 0700);
    const QString temp = makeFolder(deep + QStringLiteral("/tmp"), 01777);
    ScopedEnvironment tmpdir("TMPDIR", temp);
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
    // Moves the container under the deep folder too; it is put back before any check runs.
    platform::AppContainer::setHome(deep + QStringLiteral("/home"));
    testsupport::LogLines log;

    const QString path = InstanceChannel::socketPath();
    InstanceChannel channel;
    const bool listened = channel.listen();
    platform::AppContainer::setHome(testsupport::currentHome());

    // An empty path means no candidate folder could take the socket.
    EXPECT_EQ(path, "");
    EXPECT_FALSE(listened);
    // Each candidate is logged in turn: runtime folder, own temporary folder, container.
    for (const QString &folder : {runtime, temp + QStringLiteral("/zanq-runtime-%1").arg(::getuid()),
                                  deep + QStringLiteral("/home/tmp")})
        EXPECT_TRUE(log.contains(QStringLiteral("the folder ") + folder + QStringLiteral(" is not used: the socket path")))
            << folder.toStdString() << "\n" << log.text().toStdString();
}

TEST_F(InstanceChannelTest, ASocketOfAnotherUserIsNeitherSentToNorReplaced)
{
    if (!isRoot())
        GTEST_SKIP() << "a socket of another user needs root to make";
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", makeFolder(scratch.filePath("runtime"), 0700));
    const QString path = InstanceChannel::socketPath();
    QLocalServer foreign;
    // Another process's socket sits at our path; chown makes it the other user's.
    ASSERT_TRUE(foreign.listen(path));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    testsupport::LogLines log;

    InstanceChannel channel;
    EXPECT_FALSE(channel.forwardToRunningInstance({QUrl("wx0123456789abcdef://oauth?code=c&state=s")}));
    EXPECT_FALSE(channel.listen());
    // Forwarding and listening each refuse once, so two lines; listen neither connects nor
    // replaces the socket.
    EXPECT_EQ(log.count(QStringLiteral("refused the socket ") + path + QStringLiteral(": it belongs to user id 65534")), 2)
        << log.text().toStdString();
    EXPECT_FALSE(foreign.hasPendingConnections());
    // For its actual owner the socket is acceptable: the refusal comes only from the owner
    // mismatch.
    EXPECT_EQ(InstanceChannel::socketRefusal(path, kNobody), "");
}

// Connects to the socket as another user and sends one line, as a process of that user would.
// The child makes system calls only: the parent runs threads.
int connectAsNobody(const QString &path, const QByteArray &line)
{
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strncpy stops one byte short, so the zeroed structure keeps sun_path terminated.
    std::strncpy(address.sun_path, file.constData(), sizeof address.sun_path - 1);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped first because once the user id changes the process may no longer
        // change its group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(4);
        const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
        ::_exit(written ? 0 : 5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 0 means the line was written; 3, 4 and 5 name the failed step, -1 a child killed by a
    // signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstanceChannelTest, AConnectionOfAnotherUserIsRefusedAndTheOwnersIsTaken)
{
    if (!isRoot())
        GTEST_SKIP() << "a process of another user needs root to start";
    const QString runtime = makeFolder(scratch.filePath("runtime"), 0700);
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    const QString path = InstanceChannel::socketPath();
    // Even where the folder and the socket would let another user through, the peer is checked.
    for (const QString &folder : {scratch.path(), runtime})
        ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(QFile::encodeName(path).constData(), 0777);
    testsupport::LogLines log;

    // The child connects and writes successfully, so any refusal has to come from the channel
    // checking the peer.
    ASSERT_EQ(connectAsNobody(path, "wx0123456789abcdef://oauth?code=FORGED&state=s\n"), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains("refused a connection with user id 65534"); }))
        << log.text().toStdString();

    const QUrl own("wx0123456789abcdef://oauth?code=OWN&state=s");
    EXPECT_TRUE(channel.forwardToRunningInstance({own}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.opened.isEmpty(); }));
    // Only our own address reaches the delegate; the forged line is dropped along with its
    // connection.
    EXPECT_EQ(delegate.opened, QList<QUrl>{own}) << "the other user's address never arrived";
}

} // namespace
