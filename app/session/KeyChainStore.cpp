/*
 * Stores one QVariant per key as a keychain item. save replaces the item with an archived copy,
 * load reads the item and unarchives it, and deleteKeyData removes it. The archive is a fixed
 * prefix followed by the value in QDataStream format. unarchive rejects any data that does not
 * match that layout, so foreign or damaged items read as absent.
 */
#include "app/session/KeyChainStore.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"

#include <QDataStream>
#include <QIODevice>

namespace {

const QByteArray kArchiveMagic = QByteArrayLiteral("ZKA1");

// These methods use only the service and account entries of the query.
QString service(const QVariantMap &query) { return query.value(QStringLiteral("svce")).toString(); }
QString account(const QVariantMap &query) { return query.value(QStringLiteral("acct")).toString(); }

} // namespace

QVariantMap KeyChainStore::getKeychainQuery(const QString &key)
{
    return {
        {QStringLiteral("class"), QStringLiteral("genp")},
        {QStringLiteral("svce"), key},
        {QStringLiteral("acct"), key},
        {QStringLiteral("pdmn"), QStringLiteral("ck")},   // accessible after the first unlock
    };
}

void KeyChainStore::save(const QString &key, const QVariant &data)
{
    const QVariantMap query = getKeychainQuery(key);
    // The old item is removed before the new one is written, and neither result is checked, so a
    // failed write can leave no item at all.
    platform::Keychain::remove(service(query), account(query));
    platform::Keychain::setPassword(service(query), account(query), archive(data));
}

QVariant KeyChainStore::load(const QString &key)
{
    const QVariantMap query = getKeychainQuery(key);
    const std::optional<QByteArray> data = platform::Keychain::password(service(query), account(query));
    if (!data)
        return QVariant();
    const QVariant value = unarchive(*data);
    if (!value.isValid())
        platform::log(QStringLiteral("KeyChainStore: the item %1 cannot be read; it counts as missing").arg(key));
    return value;
}

void KeyChainStore::deleteKeyData(const QString &key)
{
    const QVariantMap query = getKeychainQuery(key);
    platform::Keychain::remove(service(query), account(query));
}

QByteArray KeyChainStore::archive(const QVariant &value)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // The reader pins the same stream version; changing it on one side only makes every stored
    // item unreadable.
    stream.setVersion(QDataStream::Qt_6_4);
    stream.writeRawData(kArchiveMagic.constData(), int(kArchiveMagic.size()));
    stream << value;
    return data;
}

QVariant KeyChainStore::unarchive(const QByteArray &data)
{
    if (!data.startsWith(kArchiveMagic))
        return QVariant();
    QDataStream stream(data.mid(kArchiveMagic.size()));
    stream.setVersion(QDataStream::Qt_6_4);
    QVariant value;
    stream >> value;
    // Data that reads cleanly but leaves trailing bytes is also rejected, so an item counts only
    // when the whole archive is exactly one value.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return QVariant();
    return value;
}
