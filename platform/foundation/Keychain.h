#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

class KeychainActivity;

// Generic-password keychain items (service + account -> secret bytes), kept in the Secret
// Service (through QtKeychain) and, whenever the service has not taken an item, in an
// owner-only file in the container.
//
// The calls are synchronous for the caller but never make the main thread wait on the Secret
// Service for long: the service can take any time (a keyring waiting for a person to create
// it), and a frozen window or a lost sign-in is worse than a secret that briefly sits in the
// owner-only file. So:
// - a write or removal lands at once in an in-memory cache and in the file, and is then handed
//   to the service on a worker thread; once the service has taken the latest value of an item,
//   the file's copy is dropped. If the service is missing, locked, refuses or does not answer
//   within a short deadline, the item stays in the file (one warning in the log per run).
// - a read answers from the cache, then from the file, and only then asks the service, waiting
//   at most a moment for its answer (not at all while the service is known to hang or answered
//   its latest call with a failure, as when none runs).
// A missing item reads as std::nullopt; an empty secret is an item like any other.
class Keychain
{
public:
    // True when the item is kept (in the file, or on its way to the service).
    static bool setPassword(const QString &service, const QString &account, const QByteArray &secret);
    // For an item that changes often (on every reply): reads see the value at once, and a
    // thread of its own stores it as setPassword() does, a second later (Clock time); of the
    // values set by then only the last is stored, and a value equal to the one read or set
    // before stores nothing. What is left at normal exit is stored then.
    static void setPasswordLater(const QString &service, const QString &account, const QByteArray &secret);
    // Returns once every value of setPasswordLater() is stored.
    static void flush();
    static std::optional<QByteArray> password(const QString &service, const QString &account);
    // True when the item reads as missing from now on.
    static bool remove(const QString &service, const QString &account);

    // SecretService: the service with the file as fallback (the default). File: the file only,
    // the service is never called (tests, by default).
    enum class Backend { SecretService, File };
    // Also drops the in-memory cache and what is known about the service.
    static void setBackend(Backend backend);
    // Asks the service directly (waiting at most a moment): whether it answers at all.
    static bool isSecretServiceAvailable();
    // Forgets what was read (as a restart would); the stores are left as they are.
    static void clearCache();

    // Calls handed to the Secret Service that it has not answered yet.
    static int pendingServiceCalls();
    static KeychainActivity *activity();
};

} // namespace platform
