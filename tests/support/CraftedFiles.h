#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// What may stand in place of a file that the program reads back: read as a file, a named pipe
// waits for a writer that never comes, a link to /dev/zero never ends, and a file far larger
// than its kind takes memory without limit.
enum class CraftedFile { NamedPipe, LinkToDevZero, TooLarge };

inline constexpr CraftedFile kCraftedFiles[] = {CraftedFile::NamedPipe, CraftedFile::LinkToDevZero, CraftedFile::TooLarge};

const char *describe(CraftedFile kind);

// Puts one at path, whose folder exists. TooLarge is `head` and then a hole of zero bytes up to
// bound + 1 bytes (nothing written, whatever the bound).
bool plantCrafted(CraftedFile kind, const QString &path, qint64 bound, const QByteArray &head = {});
// Whether path still holds what plantCrafted() put there.
bool holdsCrafted(CraftedFile kind, const QString &path, qint64 bound, const QByteArray &head = {});
// Whether nobody holds the named pipe at path open for reading: opening its write end without
// waiting then finds no reader. A check that returned left no reader behind.
bool pipeHasNoReader(const QString &path);

} // namespace testsupport
