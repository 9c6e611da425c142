/*
 * Keeps each subscription's handlers and lifetime object in one shared State that every copy of
 * the Subscriber points to. Every send goes through deliver(). It moves the event to the main
 * thread and ends the subscription when its context has gone. It also ends the subscription after
 * an error or completion. dispose() ends the subscription directly.
 */
#include "platform/kits/reactive/Subscriber.h"

#include "platform/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>

namespace platform {

struct Subscriber::State
{
    QPointer<QObject> lifetime;
    // Atomic because deliver() reads it first, on whatever thread sends.
    std::atomic<bool> ended{false};
    NextHandler next;
    ErrorHandler error;
    CompletedHandler completed;

    void end()
    {
        ended = true;
        // Dropping the handlers releases whatever they captured, and deleting the lifetime drops
        // every connection made with it as context.
        next = nullptr;
        error = nullptr;
        completed = nullptr;
        if (lifetime)
            lifetime->deleteLater();
        lifetime.clear();
    }
};

namespace {
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object every thread counts as the main one, and events run where they
    // are sent.
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

Subscriber Subscriber::make(QObject *context, NextHandler next, ErrorHandler error, CompletedHandler completed)
{
    auto state = std::make_shared<State>();
    // A child of the context, so destroying the context destroys it; a null context leaves it
    // parentless until the subscription ends.
    state->lifetime = new QObject(context);
    state->next = std::move(next);
    state->error = std::move(error);
    state->completed = std::move(completed);
    return Subscriber(state);
}

void Subscriber::deliver(std::function<void(State &)> event, bool terminal) const
{
    if (!d || d->ended)
        return;
    // Off the main thread the event is queued and checked again on arrival, so an end in the
    // meantime drops it.
    if (!onMainThread()) {
        const Subscriber self = *this;
        MainQueue::async([self, event, terminal] { self.deliver(event, terminal); });
        return;
    }
    if (!d->lifetime) { // the context has gone
        d->end();
        return;
    }
    // Keep the state alive even if a handler drops the last outside reference to it.
    const std::shared_ptr<State> keep = d;
    if (terminal) {
        // ended is set before the handler runs, so a send made from inside an error or completion
        // handler is dropped.
        keep->ended = true;
        event(*keep);
        keep->end();
    } else {
        event(*keep);
    }
}

void Subscriber::sendNext(const QVariant &value) const
{
    deliver([value](State &state) {
        if (state.next)
            state.next(value);
    }, false);
}

void Subscriber::sendError(const Error &error) const
{
    deliver([error](State &state) {
        if (state.error)
            state.error(error);
    }, true);
}

void Subscriber::sendCompleted() const
{
    deliver([](State &state) {
        if (state.completed)
            state.completed();
    }, true);
}

void Subscriber::dispose() const
{
    if (d && !d->ended)
        d->end();
}

bool Subscriber::isDisposed() const
{
    return !d || d->ended || !d->lifetime;
}

QObject *Subscriber::lifetime() const
{
    return d && !d->ended ? d->lifetime.data() : nullptr;
}

} // namespace platform
