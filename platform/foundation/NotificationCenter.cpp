/*
 * Keeps observers in a list in the order they were added. Each entry holds a token from a counter
 * that starts at 1, a name, a weakly held context and a block, and one mutex guards them all.
 * post() collects the matching tokens under the lock, then fetches each block again and calls it
 * with the lock released, so a block may call back into the centre without deadlocking.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter *NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return &center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, QObject *context, Block block)
{
    // With no block there is no entry, and 0 is returned; since tokens start at 1, 0 never names
    // an observer.
    if (!block)
        return 0;
    QMutexLocker lock(&m_mutex);
    const Token token = m_next++;
    // hasContext is kept apart from the QPointer because the pointer turns null once its context
    // is destroyed, and that must not read as never having had a context.
    m_entries.append(Entry{token, name, context, context != nullptr, std::move(block)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    Block dropped;
    {
        QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].token == token) {
                dropped = std::move(m_entries[i].block);
                m_entries.removeAt(i);
                break;
            }
        }
    }
    // `dropped` goes out of scope outside the lock: its captures may use the centre.
}

void NotificationCenter::removeObservers(QObject *context)
{
    if (!context)
        return;
    QList<Entry> dropped;
    {
        QMutexLocker lock(&m_mutex);
        // Stable, so the remaining observers keep their delivery order. Entries whose context is
        // already gone hold null, do not match, and are left for the next sweep.
        auto gone = std::stable_partition(m_entries.begin(), m_entries.end(),
                                          [context](const Entry &e) { return e.context != context; });
        dropped = QList<Entry>(std::make_move_iterator(gone), std::make_move_iterator(m_entries.end()));
        m_entries.erase(gone, m_entries.end());
    }
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification notification{name, object, userInfo};
    QList<Token> targets;
    QList<Entry> dead;
    {
        QMutexLocker lock(&m_mutex);
        // Entries whose context has died are swept here and freed when post returns, outside the
        // lock.
        dead = takeDeadContexts();
        for (const Entry &e : std::as_const(m_entries)) {
            if (e.name == name)
                targets.append(e.token);
        }
    }
    // Each observer is looked up again just before its call, so an observer that removes itself
    // or another one during delivery is never called afterwards.
    for (Token token : std::as_const(targets)) {
        Block block;
        {
            QMutexLocker lock(&m_mutex);
            for (const Entry &e : std::as_const(m_entries)) {
                if (e.token == token && (!e.hasContext || e.context)) {
                    // A copy, so the call runs unlocked and survives the observer removing itself
                    // mid-call.
                    block = e.block;
                    break;
                }
            }
        }
        if (block)
            block(notification);
    }
}

void NotificationCenter::removeAll()
{
    QList<Entry> dropped;
    {
        QMutexLocker lock(&m_mutex);
        dropped.swap(m_entries);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [&name](const Entry &e) {
        // Dead entries stay listed until the next post sweeps them, so they are filtered out here.
        return e.name == name && (!e.hasContext || e.context);
    }));
}

// Caller holds the lock, and drops the returned entries after releasing it.
QList<NotificationCenter::Entry> NotificationCenter::takeDeadContexts()
{
    auto dead = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [](const Entry &e) { return !e.hasContext || e.context; });
    QList<Entry> taken(std::make_move_iterator(dead), std::make_move_iterator(m_entries.end()));
    m_entries.erase(dead, m_entries.end());
    return taken;
}

} // namespace platform
