#pragma once

#include "platform/foundation/Log.h"

#include <QStringList>

// Every line logged while it lives.
struct LogCapture
{
    QStringList lines;
    int id = platform::Log::addSink([this](const QString &line) { lines << line; });
    ~LogCapture() { platform::Log::removeSink(id); }
    int count(const QString &text) const { return int(lines.filter(text).size()); }
};
