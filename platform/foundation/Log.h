#pragma once

#include <QString>
#include <functional>

namespace platform {

// The diagnostic log: one line per call, no levels; written to standard error and to
// <container>/Library/Logs/diagnostic.log by a writer thread, in order, so that logging never
// waits for the disk. Secrets must be masked by the caller.
// The file keeps the newest lines within a bound: once a write would take it past
// maximumFileBytes, it is moved to diagnostic.log.1 (replacing the one before) and a new file
// is begun. Both together hold at most twice the bound.
class Log
{
public:
    static constexpr qint64 maximumFileBytes = 8 * 1024 * 1024;

    static void write(const QString &line);
    // Waits until every line written so far has reached standard error and the file.
    static void flush();

    // Extra receivers of every line (tests read what was logged). Returns an id for removeSink.
    static int addSink(std::function<void(const QString &)> sink);
    static void removeSink(int id);
};

// NSLog-style shorthand.
inline void log(const QString &line) { Log::write(line); }

} // namespace platform
