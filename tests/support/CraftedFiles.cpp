#include "support/CraftedFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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
        return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(bound + 1);
    }
    }
    return false;
}

bool holdsCrafted(CraftedFile kind, const QString &path, qint64 bound, const QByteArray &head)
{
    struct stat status{};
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ENXIO;
}

} // namespace testsupport
