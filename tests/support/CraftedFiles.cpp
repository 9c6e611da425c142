/*
 * Plants each crafted kind of file at a path, checks later that it is still there unchanged, and
 * probes a named pipe for readers. PipeWatch hard-links the pipe into its temporary folder,
 * watches that inode for opens with inotify, and starts a thread that blocks opening the write
 * end. wasOpened drains the inotify events, and the destructor opens a reader to release that
 * thread before joining it.
 */
#include "support/CraftedFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

const char *describe(CraftedFile kind)
{
    switch (kind) {
    case CraftedFile::NamedPipe: return "a named pipe";
    case CraftedFile::LinkToDevZero: return "a link to /dev/zero";
    case CraftedFile::TooLarge: return "a file one byte over the bound";
    }
    return "";
}

bool plantCrafted(CraftedFile kind, const QString &path, qint64 bound, const QByteArray &head)
{
    switch (kind) {
    case CraftedFile::NamedPipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case CraftedFile::LinkToDevZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case CraftedFile::TooLarge: {
        QFile file(path);
        // resize extends the file without writing the rest: with a bound of 100 and a 4-byte head,
        // the file is 101 bytes and only 4 of them were written.
        return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(bound + 1);
    }
    }
    return false;
}

bool holdsCrafted(CraftedFile kind, const QString &path, qint64 bound, const QByteArray &head)
{
    struct stat status{};
    // lstat judges a link as the link itself, so a link to /dev/zero is never taken for the
    // device, and a pipe replaced by a link to one fails the check.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    switch (kind) {
    case CraftedFile::NamedPipe:
        return S_ISFIFO(status.st_mode);
    case CraftedFile::LinkToDevZero:
        return QFileInfo(path).symLinkTarget() == QLatin1String("/dev/zero");
    case CraftedFile::TooLarge: {
        QFile file(path);
        return S_ISREG(status.st_mode) && status.st_size == bound + 1 && file.open(QIODevice::ReadOnly)
               && file.read(head.size()) == head;
    }
    }
    return false;
}

bool pipeHasNoReader(const QString &path)
{
    // Without O_NONBLOCK this open would wait for a reader. With it, a pipe with no reader fails
    // with ENXIO, and a success means a reader exists. Any other failure, such as a missing path,
    // returns false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ENXIO;
}

// m_dir is declared before m_keeper, so the folder exists when the keeper's name is built from it.
PipeWatch::PipeWatch(const QString &path)
    : m_keeper(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))))
{
    // The hard link keeps the pipe reachable after its first name is removed. If linking fails,
    // m_events stays -1, no writer starts, and isWatching() is false.
    if (::link(QFile::encodeName(path).constData(), m_keeper.constData()) != 0)
        return;
    m_events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is on the inode, so opens through the pipe's original name are reported too.
    if (m_events >= 0 && ::inotify_add_watch(m_events, m_keeper.constData(), IN_OPEN) < 0) {
        ::close(m_events);
        m_events = -1;
    }
    if (m_events < 0)
        return;
    // Opening the write end waits for a reader: a reader that comes goes on at once.
    m_writer = std::thread([keeper = m_keeper] {
        // This blocks until some reader opens the pipe, whether the program under test or the
        // destructor.
        const int fd = ::open(keeper.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
}

PipeWatch::~PipeWatch()
{
    if (m_writer.joinable()) {
        // A reader of our own, held until the writer has opened and closed its end.
        const int reader = ::open(m_keeper.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    if (m_events >= 0)
        ::close(m_events);
}

bool PipeWatch::wasOpened()
{
    // An opening is queued as an event by the time open() returns to whoever opened it.
    alignas(inotify_event) char buffer[4096];
    // Reads until the non-blocking descriptor is empty. m_opened stays set, so later calls still
    // report an earlier opening.
    while (m_events >= 0 && ::read(m_events, buffer, sizeof buffer) > 0)
        m_opened = true;
    return m_opened;
}

} // namespace testsupport
