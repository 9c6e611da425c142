#include "platform/foundation/KeychainFile.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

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

// Moves a file that cannot be read out of the way; one that cannot be moved either is kept as it
// is, and nothing is written over it.
std::optional<QJsonObject> setAsideOrKeep(const QString &path, const QString &damage)
{
    if (AppContainer::setAside(path, damage))
        return QJsonObject();
    Log::write(QStringLiteral("Keychain: %1 is left as it is and not written").arg(path));
    return std::nullopt;
}

// The file's items; nothing when it could be neither read nor set aside, so that no write
// replaces it.
std::optional<QJsonObject> readItems()
{
    const QString path = KeychainFile::path();
    static QSet<QString> cleaned;
    if (!cleaned.contains(path)) {
        cleaned.insert(path);
        AppContainer::removeLeftovers(path);
    }
    if (!QFileInfo::exists(path))
        return QJsonObject();
    QByteArray bytes;
    QString why;
    if (!RegularFile::readAll(path, KeychainFile::kMaximumFileBytes, &bytes, &why))
        return setAsideOrKeep(path, QStringLiteral("it is not read (%1)").arg(why));
    if (const std::optional<QJsonObject> items = KeychainFile::decodeItems(bytes))
        return items;
    return setAsideOrKeep(path, QStringLiteral("it is not a keychain item file"));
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
    std::optional<QJsonObject> read = readItems();
    if (!read)
        return false;
    QJsonObject &items = *read;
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
    const QJsonObject items = readItems().value_or(QJsonObject());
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
