#include "platform/foundation/Log.h"

#include "platform/foundation/AppContainer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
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

// The local time's distance from UTC, taken from the system's zone once and kept until the
// zone's next change of offset (summer time). Asking the zone for every line would read the zone
// file's status each time.
class ZoneOffset
{
public:
    int secondsAt(qint64 msecsSinceEpoch)
    {
        if (msecsSinceEpoch < m_validFrom || msecsSinceEpoch >= m_validUntil)
            take(msecsSinceEpoch);
        return m_seconds;
    }

private:
    void take(qint64 msecsSinceEpoch)
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
        m_seconds = zone.offsetFromUtc(at);
        const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(at);
        m_validFrom = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_validUntil = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    }

    int m_seconds = 0;
    qint64 m_validFrom = 0;
    qint64 m_validUntil = 0;
};

// What a caller hands over: everything the line needs, owned by the line, so that the writer
// thread reads nothing shared (at exit, other objects' statics go while it still writes).
struct Line
{
    qint64 msecsSinceEpoch = 0;
    int utcOffsetSeconds = 0;
    QString name;
    QString text;
    QByteArray logFile;  // the diagnostic file of the container the line was written in
};

// Appends "yyyy-MM-dd HH:mm:ss.zzz name[pid] text\n" in local time, by plain arithmetic.
void appendStamped(QByteArray &bytes, const Line &line, const QByteArray &pid)
{
    using namespace std::chrono;
    const milliseconds local(line.msecsSinceEpoch + qint64(line.utcOffsetSeconds) * 1000);
    const sys_days day = floor<days>(sys_time<milliseconds>(local));
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(local - day.time_since_epoch());
    char stamp[48];
    const int length = std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02d:%02d:%02d.%03d ", int(date.year()),
                                     unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                                     int(time.minutes().count()), int(time.seconds().count()),
                                     int(time.subseconds().count()));
    bytes.append(stamp, qMin(length, int(sizeof stamp) - 1));
    bytes += line.name.toUtf8();
    bytes += '[';
    bytes += pid;
    bytes += "] ";
    bytes += line.text.toUtf8();
    bytes += '\n';
}

// Writes the lines on a thread of its own, through one open file: the callers (the request road
// logs several lines per request) never wait for the disk or the terminal. Lines keep their
// order; each carries the log file of the container it was written in, so a change of container
// (tests) opens the new file. When the application object goes (before any static object is
// destroyed), or at exit without one, everything queued is written and the thread ends; later
// lines are written at once by their callers.
class LogWriter
{
public:
    static LogWriter &shared()
    {
        // Never destroyed: lines may still come from other objects' destructors at exit.
        static LogWriter *writer = [] {
            auto *made = new LogWriter;
            qAddPostRoutine([] { shared().stop(); });
            std::atexit([] { shared().stop(); });
            return made;
        }();
        return *writer;
    }

    void enqueue(const QString &text)
    {
        Line line{QDateTime::currentMSecsSinceEpoch(), 0,
                  QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("Zanq_p"),
                  text, logFileOf(AppContainer::homePath())};
        std::unique_lock lock(m_mutex);
        line.utcOffsetSeconds = m_zoneOffset.secondsAt(line.msecsSinceEpoch);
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
        ++m_flushers;
        m_wake.notify_one();
        m_drained.wait(lock, [this] { return m_stopped || (m_queue.empty() && !m_busy); });
        --m_flushers;
    }

private:
    LogWriter()
        : m_pid(QByteArray::number(qint64(::getpid())))
        , m_thread([this] { run(); })
    {
    }

    // The container's diagnostic file, its folder made when the container is first seen.
    QByteArray logFileOf(const QString &home)
    {
        std::lock_guard lock(m_homeMutex);
        if (home != m_lastHome) {
            m_lastHome = home;
            const QString path = AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log"));
            m_lastLogFile = path.startsWith(home) ? QFile::encodeName(path) : QByteArray();
        }
        return m_lastLogFile;
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped || m_stopping)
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
            // Lines come in bursts: a short pause gathers a burst into one write, and spares
            // the callers that log meanwhile a wake-up each. A flush or the stop cuts it short.
            m_wake.wait_for(lock, kGather, [this] { return m_stopping || m_flushers > 0; });
            if (m_queue.empty() && m_stopping)
                return;
            std::deque<Line> batch;
            batch.swap(m_queue);
            m_busy = true;
            lock.unlock();
            writeBatch(batch);
            batch.clear();
            lock.lock();
            m_busy = false;
            if (m_queue.empty())
                m_drained.notify_all();
        }
    }

    // One write to standard error (unbuffered) for the whole batch, and one to each log file.
    void writeBatch(const std::deque<Line> &batch)
    {
        QByteArray bytes;
        struct Run { const QByteArray *logFile; qsizetype from; };
        std::vector<Run> runs;
        for (const Line &line : batch) {
            if (runs.empty() || line.logFile != *runs.back().logFile)
                runs.push_back({&line.logFile, bytes.size()});
            appendStamped(bytes, line, m_pid);
        }
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        for (size_t i = 0; i < runs.size(); ++i) {
            const qsizetype to = i + 1 < runs.size() ? runs[i + 1].from : bytes.size();
            appendToFile(*runs[i].logFile, QByteArrayView(bytes).sliced(runs[i].from, to - runs[i].from));
        }
    }

    // After the writer thread has ended (late lines at exit): written at once by the caller.
    void writeNow(const Line &line)
    {
        QByteArray bytes;
        appendStamped(bytes, line, m_pid);
        std::lock_guard lock(m_fileMutex);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        appendToFileLocked(line.logFile, bytes);
    }

    void appendToFile(const QByteArray &logFile, QByteArrayView bytes)
    {
        std::lock_guard lock(m_fileMutex);
        appendToFileLocked(logFile, bytes);
    }

    void appendToFileLocked(const QByteArray &logFile, QByteArrayView bytes)
    {
        if (logFile != m_openFile || m_fd < 0) {
            closeLogFile();
            m_openFile = logFile;
            if (logFile.isEmpty())
                return;
            m_fd = openLogFile(logFile, &m_fileBytes);
            if (m_fd < 0)
                return;
        }
        while (!bytes.isEmpty())
            if (!appendWithinBound(logFile, bytes))
                return;
    }

    // Appends the whole lines at the front of `bytes` that fit in the file's bound, or moves the
    // full file aside first; takes what it wrote off `bytes`. A single line longer than the bound
    // gets a file of its own.
    bool appendWithinBound(const QByteArray &logFile, QByteArrayView &bytes)
    {
        qsizetype take = bytes.size();
        const qint64 room = Log::maximumFileBytes - m_fileBytes;
        if (take > room) {
            const qsizetype lastFitting = room > 0 ? bytes.first(room).lastIndexOf('\n') : -1;
            if (lastFitting >= 0)
                take = lastFitting + 1;
            else if (m_fileBytes > 0)
                return startNewFile(logFile);
            else if (const qsizetype lineEnd = bytes.indexOf('\n'); lineEnd >= 0)
                take = lineEnd + 1;
        }
        const ssize_t written = ::write(m_fd, bytes.constData(), size_t(take));
        if (written <= 0)
            return false;
        m_fileBytes += written;
        bytes = bytes.sliced(written);
        return true;
    }

    void closeLogFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_fileBytes = 0;
    }

    // Moves the full file aside, replacing the older one there, and opens a new one.
    bool startNewFile(const QByteArray &logFile)
    {
        closeLogFile();
        const QByteArray older = logFile + ".1";
        if (::rename(logFile.constData(), older.constData()) != 0) {
            reportUnwritable(logFile, "it could not be moved to " + older + " (" + QByteArray(std::strerror(errno)) + ")");
            return false;
        }
        m_fd = openLogFile(logFile, &m_fileBytes);
        return m_fd >= 0;
    }

    // A link planted at the log's path is refused rather than followed: the lines would
    // otherwise grow whatever file it names. Anything but a regular file is refused too, opened
    // without waiting: a named pipe would hold the writer, and with it every flush and the quit,
    // until some reader came.
    int openLogFile(const QByteArray &logFile, qint64 *size)
    {
        const int fd = ::open(logFile.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            reportUnwritable(logFile, errno == ELOOP ? QByteArrayLiteral("it is a symbolic link") : QByteArray(std::strerror(errno)));
            return -1;
        }
        struct stat status{};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            reportUnwritable(logFile, QByteArrayLiteral("not a regular file"));
            return -1;
        }
        *size = status.st_size;
        return fd;
    }

    // Said once per file on standard error: the log cannot report on itself.
    void reportUnwritable(const QByteArray &logFile, const QByteArray &why)
    {
        if (logFile == m_unwritableFile)
            return;
        m_unwritableFile = logFile;
        const QByteArray notice = "diagnostic log " + logFile + " refused (" + why + "); lines go to standard error only\n";
        std::fwrite(notice.constData(), 1, size_t(notice.size()), stderr);
        std::fflush(stderr);
    }

    const QByteArray m_pid;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Line> m_queue;
    ZoneOffset m_zoneOffset;
    static constexpr std::chrono::milliseconds kGather{2};
    int m_flushers = 0;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_stopping = false;
    bool m_stopped = false;
    std::thread m_thread;

    std::mutex m_homeMutex;
    QString m_lastHome;
    QByteArray m_lastLogFile;

    std::mutex m_fileMutex;
    QByteArray m_openFile;
    QByteArray m_unwritableFile;
    int m_fd = -1;
    qint64 m_fileBytes = 0; // the open file's size, as this writer made it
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
