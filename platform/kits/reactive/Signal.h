#pragma once

#include "platform/kits/reactive/Subscriber.h"

#include <QList>

namespace platform {

// A stream of values over time: any number of next values, then at most one error or
// completion. A Signal is a cheap value: it holds the producer that runs once for every
// subscription (so each subscriber sees its own run of the work).
//
// Subscribe on the main thread. Handlers run on the main thread. A subscription ends at the
// first error or completion, with Subscriber::dispose(), or when its context is destroyed; a
// signal that never ends (a text field's edits, an observation) needs a context.
class Signal
{
public:
    using Producer = std::function<void(const Subscriber &subscriber)>;

    Signal(); // the empty signal: completes at once
    explicit Signal(Producer producer);

    static Signal empty();
    static Signal value(const QVariant &value); // one next value, then completed
    static Signal error(const Error &error);

    Subscriber subscribe(QObject *context, Subscriber::NextHandler next,
                         Subscriber::ErrorHandler error = {},
                         Subscriber::CompletedHandler completed = {}) const;

    Signal map(std::function<QVariant(const QVariant &value)> transform) const;

    // Once every source has sent a value, the reduction of the latest value of each source
    // (in the sources' order), again on every later value of any source. Ends with the first
    // error of a source, or completes when all sources have completed.
    static Signal combineLatest(const QList<Signal> &sources,
                                std::function<QVariant(const QVariantList &latest)> reduce);

private:
    Producer m_producer;
};

} // namespace platform
