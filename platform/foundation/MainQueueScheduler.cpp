#include "platform/foundation/MainQueueScheduler.h"

#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <limits>

namespace platform {

MainQueueScheduler &MainQueueScheduler::instance()
{
    static MainQueueScheduler scheduler;
    return scheduler;
}

namespace {
constexpr qint64 kSecond = 1000000000;

// Delays beyond a century are treated as a century, which keeps the arithmetic in range.
qint64 nanoseconds(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return 0;
    return qint64(std::llround(std::min(seconds, 100.0 * 365 * 24 * 3600) * 1e9));
}
} // namespace

MainQueueScheduler::MainQueueScheduler()
{
    m_elapsed.start();
}

qint64 MainQueueScheduler::nowLocked() const
{
    return m_manual ? m_manualNow : m_elapsed.nsecsElapsed() + m_offset;
}

double MainQueueScheduler::now() const
{
    QMutexLocker lock(&m_mutex);
    return double(nowLocked()) / kSecond;
}

bool MainQueueScheduler::isManual() const
{
    QMutexLocker lock(&m_mutex);
    return m_manual;
}

void MainQueueScheduler::setManual(bool manual)
{
    {
        QMutexLocker lock(&m_mutex);
        if (manual == m_manual)
            return;
        if (manual) {
            // Frozen at the next whole second: times that tests compute from it stay exact.
            m_manualNow = (nowLocked() / kSecond + 1) * kSecond;
        } else {
            // Real time resumes from where manual time stood, so the clock never runs backwards.
            m_offset = m_manualNow - m_elapsed.nsecsElapsed();
        }
        m_manual = manual;
    }
    requestRearm();
}

MainQueueScheduler::Token MainQueueScheduler::schedule(double seconds, QObject *context, std::function<void()> work)
{
    if (!work)
        return 0;
    Token token;
    {
        QMutexLocker lock(&m_mutex);
        token = m_next++;
        Item item;
        item.due = nowLocked() + nanoseconds(seconds);
        item.hasContext = context != nullptr;
        item.context = context;
        item.work = std::move(work);
        m_dueOf.emplace(token, item.due);
        auto it = m_items.emplace(Key(item.due, token), std::move(item)).first;
        if (context) {
            // Drop the work as soon as its context goes, so it is not counted as pending.
            it->second.contextWatch = QObject::connect(context, &QObject::destroyed,
                                                       [token] { MainQueueScheduler::instance().cancel(token); });
        }
    }
    requestRearm();
    return token;
}

void MainQueueScheduler::cancel(Token token)
{
    Item removed;
    {
        QMutexLocker lock(&m_mutex);
        auto due = m_dueOf.find(token);
        if (due == m_dueOf.end())
            return;
        auto it = m_items.find(Key(due->second, token));
        m_dueOf.erase(due);
        if (it == m_items.end())
            return;
        removed = std::move(it->second);
        m_items.erase(it);
    }
    QObject::disconnect(removed.contextWatch);
    // `removed.work` is destroyed here, outside the lock: its captures may schedule or cancel.
}

void MainQueueScheduler::hold()
{
    QMutexLocker lock(&m_mutex);
    ++m_holds;
}

void MainQueueScheduler::release()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_holds > 0)
            --m_holds;
    }
    requestRearm();
}

int MainQueueScheduler::pendingCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}

void MainQueueScheduler::clear()
{
    std::map<Key, Item> dropped;
    {
        QMutexLocker lock(&m_mutex);
        dropped.swap(m_items);
        m_dueOf.clear();
    }
    for (auto &entry : dropped)
        QObject::disconnect(entry.second.contextWatch);
    dropped.clear();
    requestRearm();
}

bool MainQueueScheduler::takeFirstDue(qint64 limit, Token tokenLimit, Item &out)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_items.begin(); it != m_items.end() && it->first.first <= limit; ++it) {
        if (it->first.second >= tokenLimit)
            continue;
        out = std::move(it->second);
        m_dueOf.erase(it->first.second);
        m_items.erase(it);
        if (m_manual && out.due > m_manualNow)
            m_manualNow = out.due;
        return true;
    }
    return false;
}

void MainQueueScheduler::run(Item &item)
{
    QObject::disconnect(item.contextWatch);
    if (item.hasContext && !item.context)
        return;
    item.work();
}

// One turn of the event loop: runs the work that was due when the turn began. Work that this
// work schedules, even with no delay, waits for the next turn.
void MainQueueScheduler::drain()
{
    qint64 limit;
    Token tokenLimit;
    {
        QMutexLocker lock(&m_mutex);
        if (m_holds > 0)
            return; // release() arms the timer again
        limit = nowLocked();
        tokenLimit = m_next;
    }
    Item item;
    while (takeFirstDue(limit, tokenLimit, item)) {
        run(item);
        item = Item();
    }
    rearm();
}

void MainQueueScheduler::advance(double seconds)
{
    qint64 target;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_manual) {
            lock.unlock();
            Log::write(QStringLiteral("Clock: advance() ignored outside manual mode"));
            return;
        }
        target = m_manualNow + nanoseconds(seconds);
    }
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Item item;
        if (!takeFirstDue(target, std::numeric_limits<Token>::max(), item))
            break;
        run(item);
    }
    {
        QMutexLocker lock(&m_mutex);
        if (m_manual && target > m_manualNow)
            m_manualNow = target;
    }
    rearm();
}

void MainQueueScheduler::ensureTimer()
{
    if (m_timer || !QCoreApplication::instance())
        return;
    m_host = new QObject;
    m_host->moveToThread(QCoreApplication::instance()->thread());
    m_timer = new QTimer(m_host);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_host, [this] { drain(); });
}

void MainQueueScheduler::requestRearm()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return; // nothing can run before the application object exists; armed on first use
    if (QThread::currentThread() == app->thread()) {
        rearm();
        return;
    }
    QMetaObject::invokeMethod(app, [this] { rearm(); }, Qt::QueuedConnection);
}

// Main thread only: points the timer at the first pending work. In manual mode the timer only
// picks up work whose time has already come (zero-delay work); advance() moves time.
void MainQueueScheduler::rearm()
{
    ensureTimer();
    if (!m_timer)
        return;
    int interval = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_items.empty()) {
            const qint64 wait = m_items.begin()->first.first - nowLocked();
            if (wait <= 0)
                interval = 0;
            else if (!m_manual)
                interval = int(std::min<qint64>((wait + 999999) / 1000000, std::numeric_limits<int>::max()));
        }
    }
    if (interval < 0)
        m_timer->stop();
    else
        m_timer->start(interval);
}

} // namespace platform
