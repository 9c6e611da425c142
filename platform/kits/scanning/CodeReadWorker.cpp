/*
 * Adapts BudgetedWorker to code reads. Codes travel wrapped in a QVariant and the outcome is
 * dropped, so an over-budget or refused read reaches `done` as an empty list.
 */
#include "platform/kits/scanning/CodeReadWorker.h"

namespace platform {

CodeReadWorker::CodeReadWorker(QObject *parent)
    : BudgetedWorker(QStringLiteral("Code reader"), parent)
{
}

void CodeReadWorker::start(Job job, double budgetSeconds, Done done)
{
    BudgetedWorker::start([job = std::move(job)](const StopCheck &stop) { return QVariant::fromValue(job(stop)); }, budgetSeconds,
                          [done = std::move(done)](const QVariant &result, Outcome) {
                              if (done)
                                  done(result.value<QList<MetadataObject>>());
                          });
}

} // namespace platform
