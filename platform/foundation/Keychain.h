#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Generic-password keychain items (service + account -> secret bytes). The Secret Service
// (through QtKeychain) when one runs; otherwise an owner-only file in the container, with one
// warning in the log. Calls are synchronous for the caller (a Secret Service call turns a local
// event loop) and meant for the main thread; values are cached in memory after the first read
// so frequent reads do not go to the bus each time. A missing item reads as std::nullopt; an
// empty secret is an item like any other. remove() succeeds when the item is gone afterwards.
class Keychain
{
public:
    static bool setPassword(const QString &service, const QString &account, const QByteArray &secret);
    static std::optional<QByteArray> password(const QString &service, const QString &account);
    static bool remove(const QString &service, const QString &account);

    enum class Backend { Automatic, SecretService, File };
    // Tests may force a backend; also drops the in-memory cache.
    static void setBackend(Backend backend);
    // The backend in use: Automatic resolves (once per run) to SecretService or File.
    static Backend activeBackend();
    // Whether a Secret Service answers; probed once per run.
    static bool isSecretServiceAvailable();
    static void clearCache();
};

} // namespace platform
