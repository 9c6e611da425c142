#include "platform/foundation/Log.h"

#include "platform/foundation/AppContainer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct SinkState
{
    QMutex mutex;
    std::map<int, std::function<void(const QString &)>> sinks;
    int nextSink = 1;
};

SinkState &sinkState()
{
    static SinkState s;
    return s;
}

// What a caller hands over: the line as written and when. The local time (which reads the time
// zone file), the formatting and the encoding are left to the writer thread.
struct Line
{
    qint64 msecsSinceEpoch = 0;
    QString name;
    QString text;
    QString home;
};

QByteArray stampedLine(const Line &line)
{
    static const QString pid = QString::number(::getpid());
    return (QDateTime::fromMSecsSinceEpoch(line.msecsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QLatin1Char(' ') + line.name + QLatin1Char('[') + pid + QStringLiteral("] ") + line.text
            + QLatin1Char('\n'))
        .toUtf8();
}

// Writes the lines on a thread of its own, through one open file: the callers (the request road
// logs several lines per request) never wait for the disk or the terminal. Lines keep their
// order; each carries the log file of the container it was written in, so a change of container
// (tests) opens the new file. At exit, everything queued is written before the process ends.
class LogWriter
{
public:
    static LogWriter &shared()
    {
        // Never destroyed: lines may still come from other objects' destructors at exit.
        static LogWriter *writer = [] {
            auto *made = new LogWriter;
            std::atexit([] { shared().stop(); });
            return made;
        }();
        return *writer;
    }

    void enqueue(const QString &text)
    {
        Line line{QDateTime::currentMSecsSinceEpoch(),
                  QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("Zanq_p"),
                  text, AppContainer::homePath()};
        std::unique_lock lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            writeNow(line);
            return;
        }
        m_queue.push_back(std::move(line));
        // Lines come in bursts (a request logs several): only the first of a burst wakes the
        // writer, the others join the batch it takes.
        if (m_waiting) {
            m_waiting = false;
            m_wake.notify_one();
        }
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait(lock, [this] { return m_stopped || (m_queue.empty() && !m_busy); });
    }

private:
    LogWriter()
        : m_thread([this] { run(); })
    {
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            m_stopping = true;
            m_wake.notify_one();
        }
        m_thread.join();
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_drained.notify_all();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_waiting = true;
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            m_waiting = false;
            if (m_queue.empty() && m_stopping)
                return;
            std::deque<Line> batch;
            batch.swap(m_queue);
            m_busy = true;
            lock.unlock();
            writeBatch(batch);
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_drained.notify_all();
        }
    }

    void writeBatch(const std::deque<Line> &batch)
    {
        QByteArray toFile;
        QString home;
        for (const Line &line : batch) {
            const QByteArray bytes = stampedLine(line);
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            if (line.home != home && !toFile.isEmpty()) {
                appendToFile(home, toFile);
                toFile.clear();
            }
            home = line.home;
            toFile += bytes;
        }
        std::fflush(stderr);
        if (!toFile.isEmpty())
            appendToFile(home, toFile);
    }

    // After the writer thread has ended (late lines at exit): written at once by the caller.
    void writeNow(const Line &line)
    {
        const QByteArray bytes = stampedLine(line);
        std::lock_guard lock(m_fileMutex);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        appendToFileLocked(line.home, bytes);
    }

    void appendToFile(const QString &home, const QByteArray &bytes)
    {
        std::lock_guard lock(m_fileMutex);
        appendToFileLocked(home, bytes);
    }

    void appendToFileLocked(const QString &home, const QByteArray &bytes)
    {
        if (home != m_openHome || m_fd < 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            m_openHome = home;
            const QString path = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
            if (path.isEmpty() || !path.startsWith(home))
                return;
            m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0)
                return;
        }
        const ssize_t ignored = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
        Q_UNUSED(ignored);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Line> m_queue;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_stopping = false;
    bool m_stopped = false;
    std::thread m_thread;

    std::mutex m_fileMutex;
    QString m_openHome;
    int m_fd = -1;
};

} // namespace

void Log::write(const QString &line)
{
    LogWriter::shared().enqueue(line);
    std::vector<std::function<void(const QString &)>> sinks;
    {
        QMutexLocker lock(&sinkState().mutex);
        for (const auto &entry : sinkState().sinks)
            sinks.push_back(entry.second);
    }
    // Outside the lock: a sink may log in turn.
    for (const auto &sink : sinks)
        sink(line);
}

void Log::flush()
{
    LogWriter::shared().flush();
}

int Log::addSink(std::function<void(const QString &)> sink)
{
    QMutexLocker lock(&sinkState().mutex);
    const int id = sinkState().nextSink++;
    sinkState().sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id)
{
    QMutexLocker lock(&sinkState().mutex);
    sinkState().sinks.erase(id);
}

} // namespace platform
