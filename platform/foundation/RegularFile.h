#pragma once

#include <QString>

class QFile;

namespace platform {

// Opens a file that the user or the configuration named, for reading, only when it is a regular
// file. A named pipe, a device or a socket is refused without waiting: opening a pipe blocks
// until a writer comes, and reading one (or a device) may never end.
class RegularFile
{
public:
    // Opens `file` on the path; on refusal leaves it closed and tells why.
    static bool open(QFile &file, const QString &path, QString *why);
};

} // namespace platform
