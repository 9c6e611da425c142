#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Small keychain store: a generic-password item whose service and account are both the key,
// holding one archived value.
class KeyChainStore
{
public:
    // The item's attributes: class generic password, service and account = key, accessible
    // after the first unlock.
    static QVariantMap getKeychainQuery(const QString &key);
    // Replaces the item with the archive of the value; failures go unnoticed.
    static void save(const QString &key, const QVariant &data);
    // The stored value, or nil (invalid) when there is none or it cannot be unarchived.
    static QVariant load(const QString &key);
    static void deleteKeyData(const QString &key);

    static QByteArray archive(const QVariant &value);
    static QVariant unarchive(const QByteArray &data);
};
