#include "platform/foundation/Log.h"

#include "platform/foundation/AppContainer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace platform {

namespace {
struct LogState
{
    QMutex mutex;
    std::map<int, std::function<void(const QString &)>> sinks;
    int nextSink = 1;
};

LogState &state()
{
    static LogState s;
    return s;
}

QByteArray stampedLine(const QString &line)
{
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                      : QStringLiteral("Zanq_p");
    return (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QLatin1Char(' ') + name + QLatin1Char('[') + QString::number(::getpid())
            + QStringLiteral("] ") + line + QLatin1Char('\n'))
        .toUtf8();
}

void appendToFile(const QByteArray &bytes)
{
    const QString path = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
    if (path.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t ignored = ::write(fd, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(ignored);
    ::close(fd);
}
} // namespace

void Log::write(const QString &line)
{
    const QByteArray bytes = stampedLine(line);
    std::vector<std::function<void(const QString &)>> sinks;
    {
        QMutexLocker lock(&state().mutex);
        std::fputs(bytes.constData(), stderr);
        appendToFile(bytes);
        for (const auto &entry : state().sinks)
            sinks.push_back(entry.second);
    }
    // Outside the lock: a sink may log in turn.
    for (const auto &sink : sinks)
        sink(line);
}

int Log::addSink(std::function<void(const QString &)> sink)
{
    QMutexLocker lock(&state().mutex);
    const int id = state().nextSink++;
    state().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id)
{
    QMutexLocker lock(&state().mutex);
    state().sinks.erase(id);
}

} // namespace platform
