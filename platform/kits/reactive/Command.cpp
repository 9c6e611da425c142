/*
 * Runs one execution of the work at a time and replays each execution's events to any number of
 * subscribers. execute() subscribes to the work's signal with the command as context and stores
 * its events in a shared Replay. It answers a signal whose producer replays those events.
 * setExecuting() keeps "executing" and "enabled" opposite and announces both keys through key-path
 * notifications and Qt signals.
 */
#include "platform/kits/reactive/Command.h"

#include <QList>

namespace platform {

namespace {

// Records one execution's events and hands them to every subscriber, past events first.
class Replay
{
public:
    void next(const QVariant &value)
    {
        // The value is stored before the loop, so a subscriber that joins from inside a handler
        // gets it once from the replay and not a second time from this loop.
        m_values.append(value);
        for (const Subscriber &subscriber : liveSubscribers())
            subscriber.sendNext(value);
    }

    void finish(const std::optional<Error> &error)
    {
        m_finished = true;
        m_error = error;
        // m_finished is set and the list emptied before sending, so a handler that subscribes
        // again is ended straight from replayTo, and no subscriber is held after the end.
        const QList<Subscriber> subscribers = liveSubscribers();
        m_subscribers.clear();
        for (const Subscriber &subscriber : subscribers)
            sendEnd(subscriber);
    }

    void replayTo(const Subscriber &subscriber)
    {
        for (const QVariant &value : std::as_const(m_values))
            subscriber.sendNext(value);
        if (m_finished)
            sendEnd(subscriber);
        else
            m_subscribers.append(subscriber);
    }

private:
    QList<Subscriber> liveSubscribers()
    {
        // Disposed subscribers are pruned here; the caller iterates the returned copy, so handlers
        // may append to the list meanwhile.
        m_subscribers.removeIf([](const Subscriber &subscriber) { return subscriber.isDisposed(); });
        return m_subscribers;
    }

    void sendEnd(const Subscriber &subscriber) const
    {
        if (m_error)
            subscriber.sendError(*m_error);
        else
            subscriber.sendCompleted();
    }

    QVariantList m_values;
    QList<Subscriber> m_subscribers;
    bool m_finished = false;
    std::optional<Error> m_error;
};

} // namespace

Command::Command(Work work, QObject *parent)
    : Observable(parent), m_work(std::move(work))
{
}

Command::~Command() = default;

Signal Command::execute(const QVariant &input)
{
    if (m_executing)
        return Signal::error(notEnabledError());

    auto replay = std::make_shared<Replay>();
    setExecuting(true);
    // With no work function the execution completes at once, so "executing" goes true and straight
    // back to false.
    const Signal work = m_work ? m_work(input) : Signal::empty();
    // The work is subscribed here, whether or not anyone subscribes to the returned signal, so its
    // events are recorded from the start.
    work.subscribe(
        this,
        [replay](const QVariant &value) { replay->next(value); },
        [this, replay](const Error &error) {
            setExecuting(false);
            replay->finish(error);
        },
        [this, replay] {
            setExecuting(false);
            replay->finish(std::nullopt);
        });
    return Signal([replay](const Subscriber &subscriber) { replay->replayTo(subscriber); });
}

bool Command::isExecuting() const
{
    return m_executing;
}

bool Command::isEnabled() const
{
    return !m_executing;
}

QVariant Command::valueForKey(const QString &keyPath) const
{
    if (keyPath == QLatin1String("executing"))
        return m_executing;
    if (keyPath == QLatin1String("enabled"))
        return isEnabled();
    return QVariant();
}

QString Command::errorDomain()
{
    return QStringLiteral("platform.Command");
}

Error Command::notEnabledError()
{
    return Error(errorDomain(), NotEnabled,
                 {{QStringLiteral("NSLocalizedDescription"),
                   QStringLiteral("The command is disabled and cannot be executed")}});
}

bool Command::isNotEnabledError(const Error &error)
{
    return error.domain() == errorDomain() && error.code() == NotEnabled;
}

void Command::setExecuting(bool executing)
{
    // Unchanged values return early, so each real change sends one notification for each key.
    if (m_executing == executing)
        return;
    m_executing = executing;
    didSetValue(QStringLiteral("executing"), executing);
    emit executingChanged(executing);
    didSetValue(QStringLiteral("enabled"), isEnabled());
    emit enabledChanged(isEnabled());
}

} // namespace platform
