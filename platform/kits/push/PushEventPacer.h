#pragma once

#include "platform/kits/push/ServerSentEventParser.h"

#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

// Hands the events of the push stream on at a bounded pace: up to `perSecond` of them in a
// second at once, as they come; beyond that only the newest waits for the next second and those
// it replaced are dropped, with one log line for each such burst. A gateway that sends small
// events as fast as it can would otherwise have every one of them presented (and refused or
// logged), millions a minute.
class PushEventPacer
{
public:
    using Event = ServerSentEventParser::Event;

    PushEventPacer(int perSecond, std::function<void(const Event &)> handle);
    ~PushEventPacer();
    PushEventPacer(const PushEventPacer &) = delete;
    PushEventPacer &operator=(const PushEventPacer &) = delete;

    void offer(const Event &event);
    // Forgets the waiting event (the client stopped).
    void clear();

private:
    void handleWaiting();

    const int m_perSecond;
    const std::function<void(const Event &)> m_handle;
    double m_secondStart = -1;
    int m_handledThisSecond = 0;
    std::optional<Event> m_waiting;
    quint64 m_dropped = 0;
    quint64 m_waitToken = 0;
};

} // namespace platform
