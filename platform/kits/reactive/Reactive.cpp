/*
 * Builds signals from observed key paths and writes signal values into Qt properties. Each
 * producer makes its connections with the subscription's lifetime object as context, so they end
 * with the subscription.
 */
#include "platform/kits/reactive/Reactive.h"

#include "platform/foundation/Log.h"

namespace platform {

void reactive_detail::completeOnDestroyed(QObject *object, QObject *lifetime, const Subscriber &subscriber)
{
    // With the lifetime as context this connection is dropped once the subscription ends, so a
    // later destruction sends nothing.
    QObject::connect(object, &QObject::destroyed, lifetime, [subscriber] { subscriber.sendCompleted(); });
}

Signal observeSignal(Observable *object, const QString &keyPath)
{
    return reactive_detail::fromObject(object, [keyPath](Observable *living, const Subscriber &subscriber,
                                                         QObject *lifetime) {
        observe(living, keyPath, lifetime, [subscriber](const QVariant &value) { subscriber.sendNext(value); });
        reactive_detail::completeOnDestroyed(living, lifetime, subscriber);
    });
}

Subscriber bindProperty(const Signal &signal, QObject *target, const char *property)
{
    if (!target) {
        Log::write(QStringLiteral("bindProperty: no target for \"%1\"").arg(QLatin1String(property)));
        // A null target is logged and answered with an empty Subscriber, which reports itself
        // disposed.
        return Subscriber();
    }
    const QByteArray name(property);
    QPointer<QObject> weak(target);
    return signal.subscribe(target, [weak, name](const QVariant &value) {
        // Qt's setProperty also answers false when the name is not a declared property (it then
        // stores a dynamic property), so that case is logged too. Subscribing with the target as
        // context ends the binding when the target is destroyed.
        if (weak && !weak->setProperty(name.constData(), value))
            Log::write(QStringLiteral("bindProperty: %1 refused \"%2\"")
                           .arg(QLatin1String(weak->metaObject()->className()), QLatin1String(name)));
    });
}

} // namespace platform
