#pragma once

#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/MetadataObject.h"

#include <QObject>
#include <functional>
#include <memory>

namespace platform {

// Runs one code read at a time on a worker thread, under a time budget on the platform clock, so
// that no picture holds the main thread. The answer comes on the main thread: the read's codes,
// or none when the budget ran out first. A read that is cancelled or given up on is told to stop
// and its answer is dropped; a job must end soon after (CodeReaderProcess kills its helper). While
// too many threads of such reads still run, new reads answer none at once.
class CodeReadWorker : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<QList<MetadataObject>(const CodeReader::StopCheck &stop)>;
    using Done = std::function<void(const QList<MetadataObject> &codes)>;

    static constexpr int MostRunningThreads = 2;

    explicit CodeReadWorker(QObject *parent = nullptr);
    // Cancels the read in progress.
    ~CodeReadWorker() override;

    // Starts a read, cancelling the one in progress. `done` is called once, on the main thread and
    // after this call has returned, unless the read is cancelled first.
    void start(Job job, double budgetSeconds, Done done);
    void cancel();
    bool isReading() const { return bool(m_current); }

    // Worker threads still running, those of reads given up on included. Once none runs, the
    // answers of all are queued on the main queue.
    static int runningThreads();

private:
    struct Read;
    void finish(const std::shared_ptr<Read> &read, const QList<MetadataObject> &codes);

    std::shared_ptr<Read> m_current;
    Done m_done;
    quint64 m_budgetToken = 0;
};

} // namespace platform
