/*
 * Implements signals as producer functions run once for each subscribe(). The factories send fixed
 * events. map and combineLatest subscribe to their sources with the outer subscription's lifetime
 * as context. Ending the outer subscription deletes those inner contexts, which ends the inner
 * subscriptions too.
 */
#include "platform/kits/reactive/Signal.h"

namespace platform {

Signal::Signal()
    : Signal(Producer())
{
}

Signal::Signal(Producer producer)
    : m_producer(std::move(producer))
{
}

Signal Signal::empty()
{
    return Signal();
}

Signal Signal::value(const QVariant &value)
{
    return Signal([value](const Subscriber &subscriber) {
        subscriber.sendNext(value);
        subscriber.sendCompleted();
    });
}

Signal Signal::error(const Error &error)
{
    return Signal([error](const Subscriber &subscriber) { subscriber.sendError(error); });
}

Subscriber Signal::subscribe(QObject *context, Subscriber::NextHandler next, Subscriber::ErrorHandler error,
                             Subscriber::CompletedHandler completed) const
{
    const Subscriber subscriber = Subscriber::make(context, std::move(next), std::move(error), std::move(completed));
    // A default-constructed signal has no producer and completes each subscriber at once.
    if (m_producer)
        m_producer(subscriber);
    else
        subscriber.sendCompleted();
    return subscriber;
}

Signal Signal::map(std::function<QVariant(const QVariant &)> transform) const
{
    const Signal source = *this;
    return Signal([source, transform](const Subscriber &subscriber) {
        // An ended subscriber answers a null lifetime, so the source is not started for it at all.
        if (subscriber.isDisposed())
            return;
        source.subscribe(
            subscriber.lifetime(),
            [subscriber, transform](const QVariant &value) { subscriber.sendNext(transform(value)); },
            [subscriber](const Error &error) { subscriber.sendError(error); },
            [subscriber] { subscriber.sendCompleted(); });
    });
}

Signal Signal::combineLatest(const QList<Signal> &sources, std::function<QVariant(const QVariantList &)> reduce)
{
    return Signal([sources, reduce](const Subscriber &subscriber) {
        if (subscriber.isDisposed())
            return;
        // With no sources nothing could ever be combined, so the result completes at once.
        if (sources.isEmpty()) {
            subscriber.sendCompleted();
            return;
        }
        struct Latest
        {
            QVariantList values;
            QList<bool> received;
            int completed = 0;
        };
        auto latest = std::make_shared<Latest>();
        latest->values.resize(sources.size());
        latest->received.fill(false, sources.size());
        for (int i = 0; i < sources.size(); ++i) {
            sources.at(i).subscribe(
                subscriber.lifetime(),
                [subscriber, reduce, latest, i](const QVariant &value) {
                    latest->values[i] = value;
                    latest->received[i] = true;
                    // Example with sources A and B: A sends 1 and nothing goes out, since B has
                    // sent nothing; B sends 2 and the reduction of [1, 2] goes out; A sends 3 and
                    // the reduction of [3, 2] goes out. Without reduce the list itself is the
                    // value.
                    if (!latest->received.contains(false))
                        subscriber.sendNext(reduce ? reduce(latest->values) : QVariant(latest->values));
                },
                [subscriber](const Error &error) { subscriber.sendError(error); },
                [subscriber, latest, count = sources.size()] {
                    // Each source's subscription ends at its first completion, so the count
                    // reaches the number of sources only when every source has completed.
                    if (++latest->completed == count)
                        subscriber.sendCompleted();
                });
        }
    });
}

} // namespace platform
