#pragma once

#include <QString>
#include <functional>

namespace platform {

// The diagnostic log: one line per call, no levels; written to standard error and to
// <container>/Library/Logs/diagnostic.log. Secrets must be masked by the caller.
class Log
{
public:
    static void write(const QString &line);

    // Extra receivers of every line (tests read what was logged). Returns an id for removeSink.
    static int addSink(std::function<void(const QString &)> sink);
    static void removeSink(int id);
};

// NSLog-style shorthand.
inline void log(const QString &line) { Log::write(line); }

} // namespace platform
