#include "platform/foundation/KeychainFile.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

namespace platform {

namespace {

const QString kItemsFile = QStringLiteral("Library/Keychain/items.json");

QMutex &fileMutex()
{
    static QMutex mutex;
    return mutex;
}

// Every entry a base64 text or null; anything else makes the whole file damaged, so that a write
// never silently drops entries that could not be read.
bool isValid(const QJsonObject &items)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->isNull())
            continue;
        if (!it->isString()
            || !QByteArray::fromBase64Encoding(it->toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors))
            return false;
    }
    return true;
}

QJsonObject readItems()
{
    const QString path = KeychainFile::path();
    static QSet<QString> cleaned;
    if (!cleaned.contains(path)) {
        cleaned.insert(path);
        AppContainer::removeLeftovers(path);
    }
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    QString damage;
    QJsonObject items;
    if (!file.open(QIODevice::ReadOnly)) {
        damage = file.errorString();
    } else {
        const std::optional<QJsonObject> read = KeychainFile::decodeItems(file.readAll());
        if (read)
            items = *read;
        else
            damage = QStringLiteral("it is not a keychain item file");
    }
    file.close();
    if (damage.isEmpty())
        return items;
    AppContainer::setAside(path, damage);
    return {};
}

bool writeItems(const QJsonObject &items)
{
    if (AppContainer::writeFileAtomically(KeychainFile::path(), QJsonDocument(items).toJson(QJsonDocument::Compact)))
        return true;
    Log::write(QStringLiteral("Keychain: could not write %1").arg(KeychainFile::path()));
    return false;
}

bool update(const QString &key, const std::optional<QJsonValue> &value)
{
    QMutexLocker lock(&fileMutex());
    QJsonObject items = readItems();
    if (value)
        items.insert(key, *value);
    else if (!items.contains(key))
        return true;
    else
        items.remove(key);
    return writeItems(items);
}

} // namespace

std::optional<QJsonObject> KeychainFile::decodeItems(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() || !isValid(document.object()))
        return std::nullopt;
    return document.object();
}

QString KeychainFile::path()
{
    return AppContainer::filePath(kItemsFile);
}

std::optional<KeychainFile::Entry> KeychainFile::find(const QString &key)
{
    QMutexLocker lock(&fileMutex());
    const QJsonObject items = readItems();
    const auto it = items.constFind(key);
    if (it == items.constEnd())
        return std::nullopt;
    if (it->isNull())
        return Entry{true, {}};
    return Entry{false, QByteArray::fromBase64(it->toString().toLatin1())};
}

bool KeychainFile::store(const QString &key, const QByteArray &secret)
{
    return update(key, QJsonValue(QString::fromLatin1(secret.toBase64())));
}

bool KeychainFile::markRemoved(const QString &key)
{
    return update(key, QJsonValue(QJsonValue::Null));
}

bool KeychainFile::erase(const QString &key)
{
    return update(key, std::nullopt);
}

} // namespace platform
