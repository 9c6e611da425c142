#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Generic-password keychain items (service + account -> secret bytes). The Secret Service
// (through QtKeychain) when one runs; otherwise an owner-only file in the container, with one
// warning in the log. Calls are synchronous for the caller; values are cached in memory
// after the first read so frequent reads do not go to the bus each time.
class Keychain
{
public:
    static bool setPassword(const QString &service, const QString &account, const QByteArray &secret);
    static std::optional<QByteArray> password(const QString &service, const QString &account);
    static bool remove(const QString &service, const QString &account);

    enum class Backend { Automatic, SecretService, File };
    // Tests may force a backend; also drops the in-memory cache.
    static void setBackend(Backend backend);
    static Backend activeBackend();
    static void clearCache();
};

} // namespace platform
