#include "platform/foundation/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opened without blocking, then judged by what was opened (not by the path, which may change in
// between); a regular file reads the same with or without O_NONBLOCK, which is cleared anyway.
bool RegularFile::open(QFile &file, const QString &path, QString *why, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *why = QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    if (maxBytes != kNoBound && status.st_size > maxBytes) {
        *why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool RegularFile::readAll(const QString &path, qint64 maxBytes, QByteArray *contents, QString *why)
{
    contents->clear();
    QFile file;
    if (!open(file, path, why, maxBytes))
        return false;
    return readToEnd(file, maxBytes, contents, why);
}

bool RegularFile::readToEnd(QFileDevice &file, qint64 maxBytes, QByteArray *contents, QString *why)
{
    contents->clear();
    // Read in pieces rather than by the bound, which may be far above what the file holds.
    const qint64 bound = maxBytes == kNoBound ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
    QByteArray read;
    while (read.size() <= bound) {
        const QByteArray piece = file.read(qMin<qint64>(64 * 1024, bound + 1 - read.size()));
        if (piece.isEmpty())
            break;
        read += piece;
    }
    if (read.size() > bound) {
        *why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    *contents = std::move(read);
    return true;
}

} // namespace platform
