#pragma once

#include "platform/kits/scanning/BudgetedWorker.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/MetadataObject.h"

namespace platform {

// Runs one code read at a time on a worker thread, under a time budget (BudgetedWorker). The
// answer comes on the main thread: the read's codes, or none when the budget ran out first or the
// read was refused because too many reads given up on still run.
class CodeReadWorker : public BudgetedWorker
{
    Q_OBJECT
public:
    using Job = std::function<QList<MetadataObject>(const CodeReader::StopCheck &stop)>;
    using Done = std::function<void(const QList<MetadataObject> &codes)>;

    explicit CodeReadWorker(QObject *parent = nullptr);

    // Starts a read, cancelling the one in progress. `done` is called once, on the main thread and
    // after this call has returned, unless the read is cancelled first.
    void start(Job job, double budgetSeconds, Done done);
    bool isReading() const { return isWorking(); }
};

} // namespace platform
