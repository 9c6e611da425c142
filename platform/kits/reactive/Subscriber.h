#pragma once

#include "platform/foundation/Error.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {

// One subscription to a Signal. The producer of the signal sends through it; the subscribing
// side keeps it to end the subscription early with dispose().
//
// Events reach the subscriber's handlers on the main thread only: sends made on another thread
// are handed to the main queue. After an error or completion, and after dispose() or the end of
// the subscription's context, nothing more is delivered.
class Subscriber
{
public:
    using NextHandler = std::function<void(const QVariant &value)>;
    using ErrorHandler = std::function<void(const Error &error)>;
    using CompletedHandler = std::function<void()>;

    Subscriber() = default;

    void sendNext(const QVariant &value) const;
    void sendError(const Error &error) const;
    void sendCompleted() const;

    // Ends the subscription: no further events, and every connection made with lifetime() as
    // its context is dropped.
    void dispose() const;
    bool isDisposed() const;

    // A QObject that lives exactly as long as the subscription (it is a child of the
    // subscriber's context). Producers make their connections with it as context so that they
    // end with the subscription. nullptr once the subscription has ended.
    QObject *lifetime() const;

private:
    friend class Signal;
    struct State;
    static Subscriber make(QObject *context, NextHandler next, ErrorHandler error, CompletedHandler completed);
    explicit Subscriber(std::shared_ptr<State> state) : d(std::move(state)) {}
    void deliver(std::function<void(State &)> event, bool terminal) const;

    std::shared_ptr<State> d;
};

} // namespace platform
