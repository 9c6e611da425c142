#include "platform/foundation/Keychain.h"

#include "platform/foundation/KeychainActivity.h"
#include "platform/foundation/KeychainFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <memory>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// The name under which every item of the program is filed in the Secret Service.
const QString kSecretServiceName = QStringLiteral("Zanq_p");
// How long a read waits for the service: long enough for a healthy service that the bus has just
// started, short enough that nobody notices the pause.
constexpr int kReadWaitMs = 1000;
// How long a value set for later waits before it is stored: the values it takes meanwhile are
// stored once, as the last of them.
constexpr double kLaterSeconds = 1;
// A write or removal not answered by then means the service hangs (for instance a keyring that
// waits for a person): reads stop asking it until it answers again.
constexpr double kServiceDeadlineSeconds = 5;

struct ServiceCall
{
    enum Kind { Read, Write, Remove };
    Kind kind = Read;
    QString key;
    QByteArray secret;
    quint64 id = 0;
    // The last write or removal of the item when this call was made: an answer that is no
    // longer about the item's latest value changes nothing.
    quint64 basis = 0;
    quint64 epoch = 0;
    // Written by the item writer: the file's copy is dropped there too, once the service has it.
    bool later = false;
};

struct ServiceAnswer
{
    QKeychain::Error error = QKeychain::OtherError;
    QString message;
    QByteArray data;

    // A missing item is an answer like any other: nothing to read, nothing left to remove.
    bool answered() const { return error == QKeychain::NoError || error == QKeychain::EntryNotFound; }
};

// Where a waiting read picks up the answer from the worker thread.
struct AnswerSlot
{
    QMutex mutex;
    QWaitCondition arrived;
    std::optional<ServiceAnswer> answer;
};

struct KeychainState
{
    QMutex mutex;
    Keychain::Backend backend = Keychain::Backend::SecretService;
    QHash<QString, std::optional<QByteArray>> cache;
    QHash<QString, quint64> latestChange;
    QSet<quint64> outstanding;
    quint64 nextId = 1;
    quint64 epoch = 0; // bumped by setBackend(): answers to earlier calls are dropped
    bool serviceHangs = false;
    // The service answered its latest call with a failure (none on the bus, locked, refused):
    // reads stop asking it until a call succeeds.
    bool serviceFails = false;
    bool warned = false;
    // Items set with setPasswordLater() that the writer has not stored yet; their values are
    // the cache's.
    QSet<QString> unwritten;
    bool writerDue = false;
    bool writerBusy = false;
    QWaitCondition writerIdle;
    bool closing = false;
    QThread *thread = nullptr;
    QObject *workerContext = nullptr;
    KeychainActivity *activity = nullptr;
};

KeychainState &state()
{
    static KeychainState s;
    return s;
}

// Held while the file takes an item's latest value together with the record of that change, so
// that the file's copy of an item is never dropped for an answer about an older value.
QMutex &fileOrder()
{
    static QMutex mutex;
    return mutex;
}

// "service/account"; a "/" or "%" inside the service is escaped so that two different pairs can
// never share a key.
QString itemKey(const QString &service, const QString &account)
{
    QString escaped = service;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25")).replace(QLatin1Char('/'), QLatin1String("%2F"));
    return escaped + QLatin1Char('/') + account;
}

void warnOnce(const QString &what)
{
    {
        QMutexLocker lock(&state().mutex);
        if (std::exchange(state().warned, true))
            return;
    }
    Log::write(QStringLiteral("Keychain: the Secret Service %1; keychain items are kept in an owner-only file "
                              "in the application's container").arg(what));
}

void stopWorker()
{
    QThread *thread;
    QObject *context;
    {
        QMutexLocker lock(&state().mutex);
        thread = std::exchange(state().thread, nullptr);
        context = std::exchange(state().workerContext, nullptr);
    }
    if (!thread)
        return;
    thread->quit();
    // A call the service never answers does not hold the worker's loop, so this is quick; should
    // it not be, the thread is left to end with the process rather than destroyed while running.
    if (thread->wait(QDeadlineTimer(2000))) {
        delete context;
        delete thread;
    }
}

// The Secret Service is only ever talked to from this thread, so that no answer (or lack of
// one) can hold the main thread.
QObject *workerContext()
{
    KeychainState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.thread) {
        s.thread = new QThread;
        s.thread->setObjectName(QStringLiteral("Keychain"));
        s.thread->start();
        s.workerContext = new QObject;
        s.workerContext->moveToThread(s.thread);
        static bool routineAdded = false;
        if (!std::exchange(routineAdded, true))
            qAddPostRoutine(stopWorker);
    }
    return s.workerContext;
}

ServiceCall newCall(ServiceCall::Kind kind, const QString &key, const QByteArray &secret = {})
{
    KeychainState &s = state();
    QMutexLocker lock(&s.mutex);
    ServiceCall call{kind, key, secret, s.nextId++, 0, s.epoch};
    if (kind != ServiceCall::Read)
        s.latestChange.insert(key, call.id);
    call.basis = s.latestChange.value(key);
    s.outstanding.insert(call.id);
    return call;
}

// The service holds the latest value of the item (or none): the file's copy or removal mark is
// done with, unless a later change has reached the file meanwhile.
void eraseFileCopy(const ServiceCall &call)
{
    QMutexLocker order(&fileOrder());
    {
        QMutexLocker lock(&state().mutex);
        if (call.epoch != state().epoch || state().latestChange.value(call.key) != call.basis)
            return;
    }
    KeychainFile::erase(call.key);
}

// The thread that stores the items of setPasswordLater(), one after another.
SerialQueue *itemWriter()
{
    static SerialQueue *writer = [] {
        TestHooks::onReset([] { Keychain::flush(); });
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { Keychain::flush(); });
        // Past the event loop's end the service can no longer be waited for: what is left goes to
        // the file, which reads find first at the next start.
        qAddPostRoutine([] {
            {
                QMutexLocker lock(&state().mutex);
                state().closing = true;
            }
            Keychain::flush();
        });
        return new SerialQueue;
    }();
    return writer;
}

void settle(const ServiceCall &call, const ServiceAnswer &answer)
{
    KeychainState &s = state();
    bool latest;
    {
        QMutexLocker lock(&s.mutex);
        if (call.epoch != s.epoch)
            return;
        s.outstanding.remove(call.id);
        s.serviceHangs = false;
        s.serviceFails = !answer.answered();
        latest = s.latestChange.value(call.key) == call.basis;
    }
    if (!answer.answered()) {
        warnOnce(QStringLiteral("could not be used (%1)").arg(answer.message));
    } else if (latest && call.kind == ServiceCall::Read) {
        QMutexLocker lock(&s.mutex);
        if (!s.cache.contains(call.key))
            s.cache.insert(call.key, answer.error == QKeychain::NoError ? std::optional(answer.data) : std::nullopt);
    } else if (latest && call.later) {
        itemWriter()->async([call] { eraseFileCopy(call); });
    } else if (latest) {
        eraseFileCopy(call);
    }
    emit Keychain::activity()->serviceCallSettled();
}

QKeychain::Job *makeJob(const ServiceCall &call)
{
    QKeychain::Job *job = nullptr;
    switch (call.kind) {
    case ServiceCall::Read:
        job = new QKeychain::ReadPasswordJob(kSecretServiceName);
        break;
    case ServiceCall::Write: {
        auto *write = new QKeychain::WritePasswordJob(kSecretServiceName);
        write->setBinaryData(call.secret);
        job = write;
        break;
    }
    case ServiceCall::Remove:
        job = new QKeychain::DeletePasswordJob(kSecretServiceName);
        break;
    }
    job->setKey(call.key);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never let QtKeychain keep secrets in a plain settings file
    return job;
}

void send(const ServiceCall &call, const std::shared_ptr<AnswerSlot> &slot = {})
{
    Keychain::activity(); // made here, on the calling (main) thread
    QMetaObject::invokeMethod(workerContext(), [call, slot] {
        QKeychain::Job *job = makeJob(call);
        QObject::connect(job, &QKeychain::Job::finished, job, [call, slot](QKeychain::Job *finished) {
            ServiceAnswer answer{finished->error(), finished->errorString(), {}};
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                answer.data = read->binaryData();
            if (slot) {
                QMutexLocker lock(&slot->mutex);
                slot->answer = answer;
                slot->arrived.wakeAll();
            }
            QMetaObject::invokeMethod(Keychain::activity(), [call, answer] { settle(call, answer); },
                                      Qt::QueuedConnection);
        });
        job->start();
    }, Qt::QueuedConnection);
}

// Writes and removals never wait; the deadline only decides when to stop trusting the service.
void hand(const ServiceCall &call)
{
    send(call);
    MainQueue::after(kServiceDeadlineSeconds, [call] {
        {
            QMutexLocker lock(&state().mutex);
            if (call.epoch != state().epoch || !state().outstanding.contains(call.id))
                return;
            state().serviceHangs = true;
        }
        warnOnce(QStringLiteral("did not answer within %1 s").arg(kServiceDeadlineSeconds));
    });
}

// A read of the service that waits a moment at most; nothing when it did not answer in time.
std::optional<ServiceAnswer> ask(const QString &key)
{
    auto slot = std::make_shared<AnswerSlot>();
    send(newCall(ServiceCall::Read, key), slot);
    {
        QMutexLocker lock(&slot->mutex);
        const QDeadlineTimer deadline(kReadWaitMs);
        while (!slot->answer && slot->arrived.wait(&slot->mutex, deadline)) {
        }
        if (slot->answer)
            return slot->answer;
    }
    {
        QMutexLocker lock(&state().mutex);
        state().serviceHangs = true;
    }
    warnOnce(QStringLiteral("did not answer within %1 s").arg(kReadWaitMs / 1000.0));
    return std::nullopt;
}

void cacheItem(const QString &key, const std::optional<QByteArray> &value)
{
    QMutexLocker lock(&state().mutex);
    state().cache.insert(key, value);
}

// In the file first, so that the item survives whatever the service does with it; then to the
// service. False when the file did not take it and no service will be asked.
bool storeItem(const QString &key, const QByteArray &secret, bool later)
{
    QMutexLocker order(&fileOrder());
    const bool kept = KeychainFile::store(key, secret);
    {
        QMutexLocker lock(&state().mutex);
        if (state().backend == Keychain::Backend::File || state().closing)
            return kept;
    }
    ServiceCall call = newCall(ServiceCall::Write, key, secret);
    call.later = later;
    order.unlock();
    hand(call);
    return true;
}

void startWriterLocked();
void scheduleWriter();

// Runs on the item writer: stores the latest value of every item set for later. An item changed
// or removed directly meanwhile is stored as it now is, or not at all. What is set while it runs
// waits for the next turn.
void writeUnwritten()
{
    KeychainState &s = state();
    QSet<QString> keys;
    {
        QMutexLocker lock(&s.mutex);
        keys.swap(s.unwritten);
    }
    for (const QString &key : std::as_const(keys)) {
        std::optional<QByteArray> value;
        {
            QMutexLocker lock(&s.mutex);
            value = s.cache.value(key);
        }
        if (value)
            storeItem(key, *value, true);
    }
    bool again;
    {
        QMutexLocker lock(&s.mutex);
        s.writerBusy = false;
        s.writerIdle.wakeAll();
        again = !s.unwritten.isEmpty() && !std::exchange(s.writerDue, true);
    }
    if (again)
        scheduleWriter();
}

void scheduleWriter()
{
    MainQueue::after(kLaterSeconds, [] {
        QMutexLocker lock(&state().mutex);
        startWriterLocked();
    });
}

// With the state's lock held: hands what is unwritten to the writer, unless it is at work.
void startWriterLocked()
{
    KeychainState &s = state();
    s.writerDue = false;
    if (s.unwritten.isEmpty() || std::exchange(s.writerBusy, true))
        return;
    itemWriter()->async(writeUnwritten);
}

} // namespace

bool Keychain::setPassword(const QString &service, const QString &account, const QByteArray &secret)
{
    const QString key = itemKey(service, account);
    cacheItem(key, secret);
    return storeItem(key, secret, false);
}

void Keychain::setPasswordLater(const QString &service, const QString &account, const QByteArray &secret)
{
    const QString key = itemKey(service, account);
    itemWriter(); // made now, so that what is left is stored at exit
    KeychainState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (auto it = s.cache.constFind(key); it != s.cache.cend() && it.value() == secret)
            return;
        s.cache.insert(key, secret);
        s.unwritten.insert(key);
        if (std::exchange(s.writerDue, true))
            return;
    }
    scheduleWriter();
}

void Keychain::flush()
{
    KeychainState &s = state();
    QMutexLocker lock(&s.mutex);
    for (;;) {
        startWriterLocked();
        if (!s.writerBusy)
            return;
        while (s.writerBusy)
            s.writerIdle.wait(&s.mutex);
    }
}

std::optional<QByteArray> Keychain::password(const QString &service, const QString &account)
{
    const QString key = itemKey(service, account);
    bool askService;
    {
        QMutexLocker lock(&state().mutex);
        if (auto it = state().cache.constFind(key); it != state().cache.cend())
            return it.value();
        askService = state().backend == Backend::SecretService && !state().serviceHangs && !state().serviceFails;
    }
    if (const auto entry = KeychainFile::find(key)) {
        const auto value = entry->removed ? std::nullopt : std::optional(entry->secret);
        cacheItem(key, value);
        return value;
    }
    if (!askService)
        return std::nullopt;
    const auto answer = ask(key);
    if (answer && !answer->answered()) {
        QMutexLocker lock(&state().mutex);
        state().serviceFails = true;
    }
    if (!answer || !answer->answered())
        return std::nullopt; // not cached: read again once the service works
    const auto value = answer->error == QKeychain::NoError ? std::optional(answer->data) : std::nullopt;
    cacheItem(key, value);
    return value;
}

bool Keychain::remove(const QString &service, const QString &account)
{
    const QString key = itemKey(service, account);
    cacheItem(key, std::nullopt);
    QMutexLocker lock(&state().mutex);
    if (state().backend == Backend::File) {
        lock.unlock();
        QMutexLocker order(&fileOrder());
        return KeychainFile::erase(key);
    }
    lock.unlock();
    // The mark keeps an older copy in the service from coming back until the service confirms.
    QMutexLocker order(&fileOrder());
    const bool marked = KeychainFile::markRemoved(key);
    const ServiceCall call = newCall(ServiceCall::Remove, key);
    order.unlock();
    hand(call);
    return marked;
}

void Keychain::setBackend(Backend backend)
{
    flush();
    QMutexLocker lock(&state().mutex);
    KeychainState &s = state();
    s.backend = backend;
    s.cache.clear();
    s.latestChange.clear();
    s.outstanding.clear();
    s.serviceHangs = false;
    s.serviceFails = false;
    s.warned = false;
    ++s.epoch;
}

bool Keychain::isSecretServiceAvailable()
{
    const auto answer = ask(QStringLiteral("zanq-probe/availability"));
    return answer && answer->answered();
}

void Keychain::clearCache()
{
    flush();
    QMutexLocker lock(&state().mutex);
    state().cache.clear();
}

int Keychain::pendingServiceCalls()
{
    QMutexLocker lock(&state().mutex);
    return int(state().outstanding.size());
}

KeychainActivity *Keychain::activity()
{
    QMutexLocker lock(&state().mutex);
    if (!state().activity) {
        state().activity = new KeychainActivity;
        if (QCoreApplication::instance())
            state().activity->moveToThread(QCoreApplication::instance()->thread());
    }
    return state().activity;
}

} // namespace platform
