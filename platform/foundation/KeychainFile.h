#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace platform {

// The owner-only file in the container that keeps the keychain items the Secret Service has not
// (yet) taken: Library/Keychain/items.json, {"<item key>": "<base64 secret>" | null}. A null
// entry marks an item removed while the Secret Service may still hold an older copy of it, so
// that the copy cannot come back. A damaged file (also one that is no regular file or too large)
// is set aside and the file starts empty; one that cannot be set aside is left as it is and not
// written.
class KeychainFile
{
public:
    // The largest item file read back; a larger one is set aside like a damaged one. Items are
    // tokens and passwords of some hundred bytes each.
    static constexpr qint64 kMaximumFileBytes = 4 * 1024 * 1024;

    struct Entry
    {
        bool removed = false;
        QByteArray secret;
    };

    // The entry for key; nothing when the file has none.
    static std::optional<Entry> find(const QString &key);
    static bool store(const QString &key, const QByteArray &secret);
    static bool markRemoved(const QString &key);
    // Drops the entry (secret or mark) for key.
    static bool erase(const QString &key);

    static QString path();
    // The entries of the file's contents; nothing when it is not a keychain item file.
    static std::optional<QJsonObject> decodeItems(const QByteArray &bytes);
};

} // namespace platform
