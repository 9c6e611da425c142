#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

namespace platform {

// Key-value observation. An observable object reports every set of an observed property
// (unchanged values included) by emitting valueDidSet() right after the write.
class Observable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QVariant valueForKey(const QString &keyPath) const = 0;

signals:
    void valueDidSet(const QString &keyPath, const QVariant &value);

protected:
    void didSetValue(const QString &keyPath, const QVariant &value) { emit valueDidSet(keyPath, value); }
};

// Delivers the current value of keyPath at once, then every value set through the property's
// setter, synchronously after the write. The observation ends when `context` or the observed
// object is destroyed, or with the returned connection.
QMetaObject::Connection observe(Observable *object, const QString &keyPath, QObject *context,
                                std::function<void(const QVariant &)> onValue);

} // namespace platform
