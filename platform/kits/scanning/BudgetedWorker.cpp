#include "platform/kits/scanning/BudgetedWorker.h"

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

struct BudgetedWorker::Work
{
    std::atomic_bool stopped = false;
};

BudgetedWorker::BudgetedWorker(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
}

BudgetedWorker::~BudgetedWorker()
{
    cancel();
}

int BudgetedWorker::runningThreads()
{
    return g_runningThreads;
}

void BudgetedWorker::start(Job job, double budgetSeconds, Done done)
{
    cancel();
    auto work = std::make_shared<Work>();
    m_current = work;
    m_done = std::move(done);
    if (g_runningThreads >= MostRunningThreads) {
        if (!std::exchange(g_refusalLogged, true))
            Log::write(QStringLiteral("%1: %2 jobs still running; no more start until one ends").arg(m_name).arg(int(g_runningThreads)));
        MainQueue::after(0, this, [this, work] { finish(work, QVariant(), Outcome::Refused); });
        return;
    }
    g_refusalLogged = false;
    m_budgetToken = MainQueue::after(budgetSeconds, this, [this, work, budgetSeconds] {
        if (m_current != work)
            return;
        Log::write(QStringLiteral("%1: gave up after %2 s").arg(m_name).arg(budgetSeconds));
        finish(work, QVariant(), Outcome::OverBudget);
    });
    ++g_runningThreads;
    // A detached thread: one that runs on must hold neither this object nor the exit.
    std::thread([job = std::move(job), work, self = QPointer<BudgetedWorker>(this), name = m_name] {
        QVariant result;
        try {
            result = job([work] { return work->stopped.load(); });
        } catch (const std::exception &error) {
            Log::write(QStringLiteral("%1: the job failed: %2").arg(name, QString::fromUtf8(error.what())));
        }
        MainQueue::after(0, [self, work, result] {
            if (self)
                self->finish(work, result, Outcome::Finished);
        });
        // Counted down after the answer is queued: once no thread runs, every answer is waiting.
        --g_runningThreads;
    }).detach();
}

void BudgetedWorker::cancel()
{
    if (m_current)
        m_current->stopped = true;
    m_current.reset();
    m_done = nullptr;
    MainQueue::cancel(m_budgetToken);
    m_budgetToken = 0;
}

void BudgetedWorker::finish(const std::shared_ptr<Work> &work, const QVariant &result, Outcome outcome)
{
    if (m_current != work)
        return;
    const Done done = std::move(m_done);
    cancel();
    if (done)
        done(result, outcome);
}

} // namespace platform
