#pragma once

#include <QObject>
#include <functional>

// The retries after a failed push binding, with one count for every binding path of the run
// (the application delegate's and the sign-in's), so that together they retry at most ten times.
class PushBindRetry : public QObject
{
    Q_OBJECT
public:
    static PushBindRetry *sharedInstance();

    // Schedules `bind` an hour later while fewer than 10 retries have been scheduled in this run;
    // a retry that falls due while nobody is signed in sends nothing.
    void schedule(std::function<void()> bind);

    qint64 failedCount() const { return m_failedCount; }
    void setFailedCount(qint64 count) { m_failedCount = count; }

private:
    PushBindRetry() = default;

    qint64 m_failedCount = 0;
};
