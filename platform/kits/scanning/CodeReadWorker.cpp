#include "platform/kits/scanning/CodeReadWorker.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

#include <QPointer>
#include <atomic>
#include <thread>

namespace platform {

namespace {

std::atomic_int g_runningThreads = 0;
// Whether the refusals of the current stretch at the cap have been logged (a camera would log
// every picture).
bool g_refusalLogged = false;

} // namespace

struct CodeReadWorker::Read
{
    std::atomic_bool stopped = false;
};

CodeReadWorker::CodeReadWorker(QObject *parent)
    : QObject(parent)
{
}

CodeReadWorker::~CodeReadWorker()
{
    cancel();
}

int CodeReadWorker::runningThreads()
{
    return g_runningThreads;
}

void CodeReadWorker::start(Job job, double budgetSeconds, Done done)
{
    cancel();
    auto read = std::make_shared<Read>();
    m_current = read;
    m_done = std::move(done);
    if (g_runningThreads >= MostRunningThreads) {
        if (!std::exchange(g_refusalLogged, true))
            Log::write(QStringLiteral("Code reader: %1 reads still running; pictures are not read until one ends").arg(int(g_runningThreads)));
        MainQueue::after(0, this, [this, read] { finish(read, {}); });
        return;
    }
    g_refusalLogged = false;
    m_budgetToken = MainQueue::after(budgetSeconds, this, [this, read, budgetSeconds] {
        if (m_current != read)
            return;
        Log::write(QStringLiteral("Code reader: gave up after %1 s without a code").arg(budgetSeconds));
        finish(read, {});
    });
    ++g_runningThreads;
    // A detached thread: one that runs on in ZXing must hold neither this object nor the exit.
    std::thread([job = std::move(job), read, self = QPointer<CodeReadWorker>(this)] {
        QList<MetadataObject> codes;
        try {
            codes = job([read] { return read->stopped.load(); });
        } catch (const std::exception &error) {
            Log::write(QStringLiteral("Code reader: the read failed: %1").arg(QString::fromUtf8(error.what())));
        }
        MainQueue::after(0, [self, read, codes] {
            if (self)
                self->finish(read, codes);
        });
        // Counted down after the answer is queued: once no thread runs, every answer is waiting.
        --g_runningThreads;
    }).detach();
}

void CodeReadWorker::cancel()
{
    if (m_current)
        m_current->stopped = true;
    m_current.reset();
    m_done = nullptr;
    MainQueue::cancel(m_budgetToken);
    m_budgetToken = 0;
}

void CodeReadWorker::finish(const std::shared_ptr<Read> &read, const QList<MetadataObject> &codes)
{
    if (m_current != read)
        return;
    const Done done = std::move(m_done);
    cancel();
    if (done)
        done(codes);
}

} // namespace platform
