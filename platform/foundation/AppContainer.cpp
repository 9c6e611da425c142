#include "platform/foundation/AppContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    QString path;
    {
        QMutexLocker lock(&homeMutex());
        path = homeOverride();
    }
    if (path.isEmpty())
        path = qEnvironmentVariable("ZANQ_HOME");
    if (path.isEmpty()) {
        // The same folder whatever name the running process gave its application object, so
        // that every program of the system shares one container.
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/Zanq_p");
    }
    path = QDir::cleanPath(QDir(path).absolutePath());
    makeOwnerOnlyPath(path);
    return path;
}

void AppContainer::setHome(const QString &path)
{
    QMutexLocker lock(&homeMutex());
    homeOverride() = path;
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

bool AppContainer::writeFileAtomically(const QString &path, const QByteArray &data)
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
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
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

} // namespace platform
