/*
 * Registers a sink with the platform log when constructed and removes it by id when destroyed, so
 * lines are collected only while the object lives. Copying is deleted because the sink captures
 * this.
 */
#pragma once

#include "platform/foundation/Log.h"

#include <QStringList>
#include <algorithm>

namespace testsupport {

// Collects every diagnostic log line written while it lives.
class LogLines
{
public:
    LogLines() { m_id = platform::Log::addSink([this](const QString &line) { lines.append(line); }); }
    ~LogLines() { platform::Log::removeSink(m_id); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    qsizetype count(const QString &part) const
    {
        // Counts lines, not occurrences: a line holding the part twice counts once.
        return std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(part); });
    }
    bool contains(const QString &part) const { return count(part) > 0; }
    QString text() const { return lines.join(u'\n'); }

    QStringList lines;

private:
    int m_id = 0;
};

} // namespace testsupport
