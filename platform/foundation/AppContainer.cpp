#include "platform/foundation/AppContainer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
QMutex &homeMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &homeOverride()
{
    static QString path;
    return path;
}

// Creates every missing folder of `path` with owner-only access; existing folders are left as
// they are.
bool makeOwnerOnlyPath(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makeOwnerOnlyPath(parent))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(clean).isDir();
    return false;
}

// A relative path inside the container: no absolute paths, no way out through "..".
bool isInsideContainer(const QString &relative)
{
    if (QDir::isAbsolutePath(relative))
        return false;
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}
} // namespace

QString AppContainer::home()
{
    const QString path = homePath();
    makeOwnerOnlyPath(path);
    return path;
}

QString AppContainer::homePath()
{
    QString path;
    {
        // Kept clean and absolute by setHome(): every log line asks for it.
        QMutexLocker lock(&homeMutex());
        path = homeOverride();
    }
    if (!path.isEmpty())
        return path;
    path = qEnvironmentVariable("ZANQ_HOME");
    if (path.isEmpty()) {
        // The same folder whatever name the running process gave its application object, so
        // that every program of the system shares one container.
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/Zanq_p");
    }
    return QDir::cleanPath(QDir(path).absolutePath());
}

void AppContainer::setHome(const QString &path)
{
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    QMutexLocker lock(&homeMutex());
    homeOverride() = clean;
}

QString AppContainer::directory(const QString &relative)
{
    if (!isInsideContainer(relative))
        return QString();
    const QString path = QDir::cleanPath(home() + QLatin1Char('/') + relative);
    makeOwnerOnlyPath(path);
    return path;
}

QString AppContainer::filePath(const QString &relative)
{
    if (!isInsideContainer(relative) || QDir::cleanPath(relative) == QLatin1String("."))
        return QString();
    const QString path = QDir::cleanPath(home() + QLatin1Char('/') + relative);
    makeOwnerOnlyPath(QFileInfo(path).path());
    return path;
}

QString AppContainer::libraryDirectory()
{
    return directory(QStringLiteral("Library"));
}

QString AppContainer::cachesDirectory()
{
    return directory(QStringLiteral("Library/Caches"));
}

QString AppContainer::preferencesDirectory()
{
    return directory(QStringLiteral("Library/Preferences"));
}

bool AppContainer::writeFileAtomically(const QString &path, const QByteArray &data, unsigned mode)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!makeOwnerOnlyPath(info.absolutePath()))
        return false;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created 0600
    if (fd < 0)
        return false;
    // Held until the file is renamed or removed: removeLeftovers() skips a locked file, and the
    // lock goes away with the process that held it.
    ::flock(fd, LOCK_EX);
    const bool written = (mode == 0600 || ::fchmod(fd, mode_t(mode)) == 0) && writeAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Only a regular file can be a temporary copy of ours (mkstemp makes nothing else); whatever
// else stands under such a name is removed unopened, as opening a named pipe waits for a writer
// that may never come. A regular file is opened without waiting and without following a link,
// only to see whether a writer in another process still holds its lock.
void AppContainer::removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".tmp-*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray leftover = QFile::encodeName(folder.filePath(name));
        struct stat status{};
        if (::lstat(leftover.constData(), &status) != 0 || S_ISDIR(status.st_mode))
            continue;
        if (!S_ISREG(status.st_mode)) {
            ::unlink(leftover.constData());
            continue;
        }
        const int fd = ::open(leftover.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened{};
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino;
        if (same && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(leftover.constData());
        ::close(fd);
    }
}

bool AppContainer::setAside(const QString &path, const QString &reason)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::wallMillis()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // rename(2) rather than QFile::rename, which copies what it cannot rename and refuses folders.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        Log::write(QStringLiteral("%1 set aside as %2 because %3; starting with an empty store").arg(path, aside, reason));
        return true;
    }
    Log::write(QStringLiteral("%1 is damaged (%2) and could not be set aside").arg(path, reason));
    return false;
}

} // namespace platform
