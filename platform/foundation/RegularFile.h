#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QFileDevice;

namespace platform {

// Opens a file that the user, the configuration or the program's own earlier run left behind,
// for reading, only when it is a regular file of a bounded size. A named pipe, a device or a
// socket is refused without waiting: opening a pipe blocks until a writer comes, and reading one
// (or a device such as /dev/zero) may never end. A file larger than the bound is refused before
// any of it is read.
class RegularFile
{
public:
    static constexpr qint64 kNoBound = -1;

    // Opens `file` on the path; on refusal leaves it closed and tells why.
    static bool open(QFile &file, const QString &path, QString *why, qint64 maxBytes = kNoBound);

    // Reads the whole file when it is regular and at most `maxBytes` long (any length with
    // kNoBound), also when it grows while it is read; on refusal returns false, leaves
    // `contents` empty and tells why.
    static bool readAll(const QString &path, qint64 maxBytes, QByteArray *contents, QString *why);

    // Reads an open file to its end when that comes within `maxBytes` (any length with
    // kNoBound), trusting no length told beforehand: a file may grow, and a pipe tells its length
    // only by ending. On refusal returns false, leaves `contents` empty and tells why.
    static bool readToEnd(QFileDevice &file, qint64 maxBytes, QByteArray *contents, QString *why);
};

} // namespace platform
