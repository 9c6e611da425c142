#pragma once

#include "platform/foundation/Observable.h"
#include "platform/kits/reactive/Command.h"
#include "platform/kits/reactive/Signal.h"

#include <QPointer>
#include <type_traits>

// Signals made from Qt objects, and bindings of signals to objects.
namespace platform {

namespace reactive_detail {
template <typename First, typename... Rest>
QVariant firstArgument(const First &first, const Rest &...)
{
    if constexpr (std::is_convertible_v<First, QObject *>)
        return QVariant::fromValue<QObject *>(first);
    else
        return QVariant::fromValue(first);
}
} // namespace reactive_detail

namespace reactive_detail {
// A signal fed by an object: every subscription whose lifetime still lives is started by
// `start(object, subscriber, lifetime)`, or completed at once when the object is gone.
template <typename Object, typename Start>
Signal fromObject(Object *object, Start start)
{
    QPointer<Object> weak(object);
    return Signal([weak, start](const Subscriber &subscriber) {
        QObject *lifetime = subscriber.lifetime();
        if (!lifetime)
            return;
        if (!weak) {
            subscriber.sendCompleted();
            return;
        }
        start(weak.data(), subscriber, lifetime);
    });
}

// Completes the subscriber when the object is destroyed (while the lifetime lives).
void completeOnDestroyed(QObject *object, QObject *lifetime, const Subscriber &subscriber);

template <typename Sender, typename QtSignal, typename Value>
Signal emissions(Sender *sender, QtSignal qtSignal, Value value)
{
    return fromObject(sender, [qtSignal, value](Sender *living, const Subscriber &subscriber, QObject *lifetime) {
        QPointer<Sender> weak(living);
        QObject::connect(living, qtSignal, lifetime, [subscriber, weak, value](const auto &...arguments) {
            subscriber.sendNext(value(weak.data(), arguments...));
        });
        completeOnDestroyed(living, lifetime, subscriber);
    });
}
} // namespace reactive_detail

// Every emission of a Qt signal as a next value: its first argument (the sender itself when the
// signal has none). Completes when the sender is destroyed.
template <typename Sender, typename QtSignal>
Signal signalFor(Sender *sender, QtSignal qtSignal)
{
    return reactive_detail::emissions(sender, qtSignal, [](Sender *from, const auto &...arguments) {
        if constexpr (sizeof...(arguments) == 0)
            return QVariant::fromValue<QObject *>(from);
        else
            return reactive_detail::firstArgument(arguments...);
    });
}

// Control events (a button's taps): every emission of the Qt signal sends the control itself,
// whatever the signal carries. Completes when the control is destroyed.
template <typename Control, typename QtSignal>
Signal controlEvents(Control *control, QtSignal qtSignal)
{
    return reactive_detail::emissions(control, qtSignal, [](Control *from, const auto &...) {
        return QVariant::fromValue<QObject *>(from);
    });
}

// The text of a field: its current text() at once, then the text carried by every emission of
// `edited` (a signal whose first argument is the new text).
template <typename Field, typename QtSignal>
Signal textSignal(Field *field, QtSignal edited)
{
    const Signal edits = signalFor(field, edited);
    return reactive_detail::fromObject(field, [edits](Field *living, const Subscriber &subscriber, QObject *lifetime) {
        subscriber.sendNext(living->text());
        edits.subscribe(
            lifetime, [subscriber](const QVariant &text) { subscriber.sendNext(text); },
            [subscriber](const Error &error) { subscriber.sendError(error); },
            [subscriber] { subscriber.sendCompleted(); });
    });
}

// Key-path observation as a signal: the current value first, then every value set, unchanged
// ones included. Completes when the object is destroyed.
Signal observeSignal(Observable *object, const QString &keyPath);

// Writes every next value of the signal to the target's property, for as long as the target
// lives.
Subscriber bindProperty(const Signal &signal, QObject *target, const char *property);

// Gives a button a command: the button's "enabled" property follows the command's enabled
// state (current state first), and every emission of `tapped` executes the command with the
// button as input. A tap while the command runs is refused by the command and ignored.
template <typename Button, typename QtSignal>
void bindCommand(Button *button, QtSignal tapped, Command *command)
{
    if (!button || !command)
        return;
    bindProperty(observeSignal(command, QStringLiteral("enabled")), button, "enabled");
    QPointer<Button> weak(button);
    QObject::connect(button, tapped, command, [weak, command] {
        command->execute(QVariant::fromValue<QObject *>(weak.data()));
    });
}

} // namespace platform
