#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <thread>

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

// Watches the named pipe at path, also after that name is removed, to tell whether anybody
// opened it. A writer of its own stands ready the whole time, so that code which opens the pipe
// for reading (and would wait for a writer that never comes) goes on, and a case that should
// have found the pipe unopened fails instead of hanging.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path);
    // Lets the waiting writer go.
    ~PipeWatch();
    PipeWatch(const PipeWatch &) = delete;
    PipeWatch &operator=(const PipeWatch &) = delete;

    bool isWatching() const { return m_events >= 0; }
    // Whether the pipe has been opened since the watch began.
    bool wasOpened();

private:
    QTemporaryDir m_dir;
    QByteArray m_keeper; // a second name of the pipe, in m_dir
    int m_events = -1;
    bool m_opened = false;
    std::thread m_writer;
};

} // namespace testsupport
