#pragma once

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {

// Runs one job at a time on a worker thread, under a time budget on the platform clock, so that
// nothing from outside holds the main thread. The answer comes on the main thread: the job's
// result, or none when the budget ran out first. A job that is cancelled or given up on is told to
// stop and its result is dropped; a job must end soon after (CodeReaderProcess kills its helper).
// While too many threads of such jobs still run, new jobs are refused at once.
class BudgetedWorker : public QObject
{
    Q_OBJECT
public:
    using StopCheck = std::function<bool()>;
    using Job = std::function<QVariant(const StopCheck &stop)>;
    enum class Outcome { Finished, OverBudget, Refused };
    // The job's result when it finished; an invalid value otherwise.
    using Done = std::function<void(const QVariant &result, Outcome outcome)>;

    static constexpr int MostRunningThreads = 2;

    // `name` starts the log lines ("Code reader", ...).
    explicit BudgetedWorker(const QString &name, QObject *parent = nullptr);
    // Cancels the job in progress.
    ~BudgetedWorker() override;

    // Starts a job, cancelling the one in progress. `done` is called once, on the main thread and
    // after this call has returned, unless the job is cancelled first.
    void start(Job job, double budgetSeconds, Done done);
    void cancel();
    bool isWorking() const { return bool(m_current); }

    // Worker threads still running, those of jobs given up on included. Once none runs, the
    // answers of all are queued on the main queue.
    static int runningThreads();

private:
    struct Work;
    void finish(const std::shared_ptr<Work> &work, const QVariant &result, Outcome outcome);

    QString m_name;
    std::shared_ptr<Work> m_current;
    Done m_done;
    quint64 m_budgetToken = 0;
};

} // namespace platform
