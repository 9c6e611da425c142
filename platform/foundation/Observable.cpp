#include "platform/foundation/Observable.h"

#include "platform/foundation/Log.h"

namespace platform {

QMetaObject::Connection observe(Observable *object, const QString &keyPath, QObject *context,
                                std::function<void(const QVariant &)> onValue)
{
    if (!object || !onValue) {
        Log::write(QStringLiteral("observe: no object or no receiver for \"%1\"").arg(keyPath));
        return {};
    }
    // Connected before the first delivery, so a set made by that delivery is reported too.
    // Direct: every set is seen synchronously after the write, whatever thread the context has.
    const auto connection = QObject::connect(
        object, &Observable::valueDidSet, context ? context : object,
        [keyPath, onValue](const QString &changed, const QVariant &value) {
            if (changed == keyPath)
                onValue(value);
        },
        Qt::DirectConnection);
    onValue(object->valueForKey(keyPath));
    return connection;
}

} // namespace platform
