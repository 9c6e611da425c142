/*
 * Lets events through at most perSecond per one-second window. offer hands each event to the
 * handler at once until the window's quota is spent. After that it keeps only the newest event and
 * schedules handleWaiting on the main queue for the window's end, which handles that event as the
 * first of a new window.
 */
#include "platform/kits/push/PushEventPacer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace platform {

PushEventPacer::PushEventPacer(int perSecond, std::function<void(const Event &)> handle)
    : m_perSecond(perSecond), m_handle(std::move(handle))
{
}

PushEventPacer::~PushEventPacer()
{
    clear();
}

void PushEventPacer::clear()
{
    if (m_waitToken)
        MainQueue::cancel(m_waitToken);
    m_waitToken = 0;
    m_waiting.reset();
    m_dropped = 0;
}

void PushEventPacer::offer(const Event &event)
{
    const double now = Clock::now();
    // While an event waits no new window opens, so a later offer cannot pass it.
    if (!m_waitToken && (m_secondStart < 0 || now - m_secondStart >= 1)) {
        m_secondStart = now;
        m_handledThisSecond = 0;
    }
    if (!m_waitToken && m_handledThisSecond < m_perSecond) {
        ++m_handledThisSecond;
        m_handle(event);
        return;
    }
    if (m_waiting)
        ++m_dropped;
    m_waiting = event;
    if (!m_waitToken)
        m_waitToken = MainQueue::after(m_secondStart + 1 - now, [this] { handleWaiting(); });
}

void PushEventPacer::handleWaiting()
{
    m_waitToken = 0;
    m_secondStart = Clock::now();
    // With perSecond 3, two more offers pass at once after this one.
    m_handledThisSecond = 1;
    const Event event = *m_waiting;
    m_waiting.reset();
    if (m_dropped)
        Log::write(QStringLiteral("PushClient: %1 events came faster than %2 a second; dropped %3 and handled the newest")
                       .arg(m_dropped + 1)
                       .arg(m_perSecond)
                       .arg(m_dropped));
    m_dropped = 0;
    m_handle(event);
}

} // namespace platform
