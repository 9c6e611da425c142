/*
 * Turns an Observable's key path into a Signal, and feeds a Signal into a QObject property. Each
 * subscription to observeSignal observes the path while the subscriber's lifetime object lives,
 * and completes once the observed object is destroyed; bindProperty ties its subscription to the
 * target.
 */
#include "platform/kits/Reactive.h"

#include "platform/foundation/Log.h"

namespace platform {

Signal observeSignal(Observable *object, const QString &keyPath)
{
    QPointer<Observable> weak(object);
    return Signal([weak, keyPath](const Subscriber &subscriber) {
        QObject *lifetime = subscriber.lifetime();
        if (!lifetime)
            return;
        // An object destroyed before anyone subscribes gives an immediate completion with no
        // values.
        if (!weak) {
            subscriber.sendCompleted();
            return;
        }
        observe(weak.data(), keyPath, lifetime, [subscriber](const QVariant &value) { subscriber.sendNext(value); });
        QObject::connect(weak.data(), &QObject::destroyed, lifetime, [subscriber] { subscriber.sendCompleted(); });
    });
}

Subscriber bindProperty(const Signal &signal, QObject *target, const char *property)
{
    if (!target) {
        Log::write(QStringLiteral("bindProperty: no target for \"%1\"").arg(QLatin1String(property)));
        return Subscriber();
    }
    const QByteArray name(property);
    QPointer<QObject> weak(target);
    return signal.subscribe(target, [weak, name](const QVariant &value) {
        // A target gone in the meantime is skipped silently; only a rejected setProperty is
        // logged.
        if (weak && !weak->setProperty(name.constData(), value))
            Log::write(QStringLiteral("bindProperty: %1 refused \"%2\"")
                           .arg(QLatin1String(weak->metaObject()->className()), QLatin1String(name)));
    });
}

} // namespace platform
