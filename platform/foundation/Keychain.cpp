#include "platform/foundation/Keychain.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueueScheduler.h"
#include "platform/foundation/ValueHelpers.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// The name under which every item of the program is filed in the Secret Service.
const QString kSecretServiceName = QStringLiteral("Zanq_p");
const QString kItemsFile = QStringLiteral("Library/Keychain/items.json");
// A job that has not answered by then is treated as failed, so a stuck bus cannot hang the
// program.
constexpr int kJobTimeoutMs = 15000;

struct KeychainState
{
    QMutex mutex;
    Keychain::Backend requested = Keychain::Backend::Automatic;
    std::optional<bool> secretServiceAvailable;
    bool fallbackWarned = false;
    QHash<QString, std::optional<QByteArray>> cache;
};

KeychainState &state()
{
    static KeychainState s;
    return s;
}

// "service/account"; a "/" or "%" inside the service is escaped so that two different pairs can
// never share a key.
QString itemKey(const QString &service, const QString &account)
{
    QString escaped = service;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25")).replace(QLatin1Char('/'), QLatin1String("%2F"));
    return escaped + QLatin1Char('/') + account;
}

// --- Secret Service through QtKeychain, made synchronous with a local event loop.

struct JobResult
{
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QByteArray data;
};

template<typename Job>
JobResult runJob(Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never let QtKeychain keep secrets in a plain settings file
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.start();
    if (!done) {
        timeout.start(kJobTimeoutMs);
        // The caller expects a plain synchronous call: none of the program's queued work may run
        // inside it.
        MainQueueScheduler::instance().hold();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        MainQueueScheduler::instance().release();
    }
    JobResult result;
    if (!done) {
        result.message = QStringLiteral("no answer from the Secret Service");
        return result;
    }
    result.error = job.error();
    result.message = job.errorString();
    return result;
}

JobResult secretRead(const QString &key)
{
    QKeychain::ReadPasswordJob job(kSecretServiceName);
    job.setKey(key);
    JobResult result = runJob(job);
    if (result.error == QKeychain::NoError)
        result.data = job.binaryData();
    return result;
}

JobResult secretWrite(const QString &key, const QByteArray &secret)
{
    QKeychain::WritePasswordJob job(kSecretServiceName);
    job.setKey(key);
    job.setBinaryData(secret);
    return runJob(job);
}

JobResult secretDelete(const QString &key)
{
    QKeychain::DeletePasswordJob job(kSecretServiceName);
    job.setKey(key);
    return runJob(job);
}

bool probeSecretService()
{
    const JobResult result = secretRead(QStringLiteral("zanq-probe/availability"));
    return result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound;
}

// --- The owner-only file in the container: {"<service>/<account>": "<base64>"}.

QString itemsPath()
{
    return AppContainer::filePath(kItemsFile);
}

std::optional<QVariantMap> readItemsFile()
{
    QFile file(itemsPath());
    if (!file.exists())
        return QVariantMap();
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Keychain: cannot read %1 (%2)").arg(file.fileName(), file.errorString()));
        return std::nullopt;
    }
    bool ok = false;
    const QVariant items = jsonToVariant(file.readAll(), &ok);
    if (!ok || !isDictionary(items)) {
        Log::write(QStringLiteral("Keychain: %1 is not a valid item file; left untouched").arg(file.fileName()));
        return std::nullopt;
    }
    return items.toMap();
}

std::optional<QByteArray> fileRead(const QString &key, bool *failed)
{
    const auto items = readItemsFile();
    *failed = !items;
    if (!items || !items->contains(key))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(items->value(key).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        Log::write(QStringLiteral("Keychain: item %1 in the item file is damaged").arg(key));
        *failed = true;
        return std::nullopt;
    }
    return *decoded;
}

bool fileWrite(const QString &key, const std::optional<QByteArray> &secret)
{
    auto items = readItemsFile();
    if (!items)
        return false; // an unreadable file is never overwritten
    if (secret)
        items->insert(key, QString::fromLatin1(secret->toBase64()));
    else if (!items->remove(key))
        return true;
    if (AppContainer::writeFileAtomically(itemsPath(), variantToJson(*items, false)))
        return true;
    Log::write(QStringLiteral("Keychain: could not write %1").arg(itemsPath()));
    return false;
}

bool secretServiceAvailable()
{
    {
        QMutexLocker lock(&state().mutex);
        if (state().secretServiceAvailable)
            return *state().secretServiceAvailable;
    }
    const bool available = probeSecretService();
    QMutexLocker lock(&state().mutex);
    state().secretServiceAvailable = available;
    return available;
}

Keychain::Backend resolvedBackend()
{
    Keychain::Backend requested;
    {
        QMutexLocker lock(&state().mutex);
        requested = state().requested;
    }
    if (requested != Keychain::Backend::Automatic)
        return requested;
    if (secretServiceAvailable())
        return Keychain::Backend::SecretService;
    QMutexLocker lock(&state().mutex);
    if (!state().fallbackWarned) {
        state().fallbackWarned = true;
        lock.unlock();
        Log::write(QStringLiteral("Keychain: no Secret Service is running; keychain items are kept in "
                                  "an owner-only file in the application's container"));
    }
    return Keychain::Backend::File;
}

void cacheItem(const QString &key, const std::optional<QByteArray> &value)
{
    QMutexLocker lock(&state().mutex);
    state().cache.insert(key, value);
}

void forgetItem(const QString &key)
{
    QMutexLocker lock(&state().mutex);
    state().cache.remove(key);
}

} // namespace

bool Keychain::setPassword(const QString &service, const QString &account, const QByteArray &secret)
{
    const QString key = itemKey(service, account);
    bool ok;
    if (resolvedBackend() == Backend::SecretService) {
        const JobResult result = secretWrite(key, secret);
        ok = result.error == QKeychain::NoError;
        if (!ok)
            Log::write(QStringLiteral("Keychain: could not store item %1: %2").arg(key, result.message));
    } else {
        ok = fileWrite(key, secret);
    }
    if (ok)
        cacheItem(key, secret);
    else
        forgetItem(key);
    return ok;
}

std::optional<QByteArray> Keychain::password(const QString &service, const QString &account)
{
    const QString key = itemKey(service, account);
    {
        QMutexLocker lock(&state().mutex);
        if (auto it = state().cache.constFind(key); it != state().cache.cend())
            return it.value();
    }
    std::optional<QByteArray> value;
    bool failed = false;
    if (resolvedBackend() == Backend::SecretService) {
        const JobResult result = secretRead(key);
        if (result.error == QKeychain::NoError) {
            value = result.data;
        } else if (result.error != QKeychain::EntryNotFound) {
            failed = true;
            Log::write(QStringLiteral("Keychain: could not read item %1: %2").arg(key, result.message));
        }
    } else {
        value = fileRead(key, &failed);
    }
    if (!failed) // a failed read is tried again next time
        cacheItem(key, value);
    return value;
}

bool Keychain::remove(const QString &service, const QString &account)
{
    const QString key = itemKey(service, account);
    bool ok;
    if (resolvedBackend() == Backend::SecretService) {
        const JobResult result = secretDelete(key);
        ok = result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound;
        if (!ok)
            Log::write(QStringLiteral("Keychain: could not remove item %1: %2").arg(key, result.message));
    } else {
        ok = fileWrite(key, std::nullopt);
    }
    if (ok)
        cacheItem(key, std::nullopt);
    else
        forgetItem(key);
    return ok;
}

void Keychain::setBackend(Backend backend)
{
    QMutexLocker lock(&state().mutex);
    state().requested = backend;
    state().cache.clear();
}

Keychain::Backend Keychain::activeBackend()
{
    return resolvedBackend();
}

bool Keychain::isSecretServiceAvailable()
{
    return secretServiceAvailable();
}

void Keychain::clearCache()
{
    QMutexLocker lock(&state().mutex);
    state().cache.clear();
}

} // namespace platform
