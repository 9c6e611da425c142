#pragma once

#include "platform/foundation/MainQueue.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <map>
#include <unordered_map>

namespace platform {

// The shared state behind Clock and MainQueue: the time source (real or manual) and the pending
// work ordered by due time, then by scheduling order. Internal to the foundation.
class MainQueueScheduler
{
public:
    using Token = MainQueue::Token;

    static MainQueueScheduler &instance();

    double now() const;
    bool isManual() const;
    void setManual(bool manual);
    void advance(double seconds);

    // While held, the event loop runs no main-queue work (a synchronous call that turns a
    // local event loop must not have the program's own work run in the middle of it).
    void hold();
    void release();

    Token schedule(double seconds, QObject *context, std::function<void()> work);
    void cancel(Token token);
    int pendingCount() const;
    void clear();

private:
    MainQueueScheduler();

    struct Item
    {
        qint64 due = 0; // nanoseconds of clock time
        bool hasContext = false;
        QPointer<QObject> context;
        QMetaObject::Connection contextWatch;
        std::function<void()> work;
    };
    // (due, token): tokens grow, so ties keep their order. Time is counted in whole nanoseconds so
    // that equal delays reached by different routes compare equal.
    using Key = std::pair<qint64, Token>;

    qint64 nowLocked() const;
    bool takeFirstDue(qint64 limit, Token tokenLimit, Item &out);
    void run(Item &item);
    void drain();
    void ensureTimer();
    void requestRearm();
    void rearm();

    mutable QMutex m_mutex;
    QElapsedTimer m_elapsed;
    qint64 m_offset = 0;
    bool m_manual = false;
    qint64 m_manualNow = 0;
    std::map<Key, Item> m_items;
    std::unordered_map<Token, qint64> m_dueOf;
    Token m_next = 1;
    int m_holds = 0;
    QObject *m_host = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace platform
