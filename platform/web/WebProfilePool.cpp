#include "platform/web/WebProfilePool.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/web/WebCookieStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QWebEngineProfile>

namespace platform {

namespace {

struct Entry
{
    QWebEngineProfile *profile = nullptr;
    WebCookieStore *cookieStore = nullptr;
    QString defaultUserAgent;
    int users = 0;
};

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> table;
    return table;
}

// The engine writes a profile's last state (cookies, preferences, history) on its own threads
// after the profile object is gone. Before the folder may be removed or the program may end,
// wait until those writes have settled: nothing new in the folders for a short while.
void waitForStorageToSettle(const QStringList &folders)
{
    auto snapshot = [&folders] {
        QStringList state;
        for (const QString &folder : folders) {
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
                state << file.fileName() + u':' + QString::number(file.size());
        }
        return state;
    };
    constexpr int kQuietMs = 150;
    constexpr int kLimitMs = 3000;
    QDeadlineTimer limit(kLimitMs);
    QDeadlineTimer quiet(kQuietMs);
    QStringList last = snapshot();
    while (!limit.hasExpired() && !quiet.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QStringList now = snapshot();
        if (now != last) {
            last = now;
            quiet.setRemainingTime(kQuietMs);
        }
    }
}

// A profile may only go once no page of it is left; one still in use stays alive (and leaks)
// rather than pulling the engine out from under its pages. Answers the released profiles' folders,
// which the engine may still be writing to.
QStringList releaseUnused()
{
    auto &table = entries();
    QStringList folders;
    for (auto it = table.begin(); it != table.end();) {
        if (it->users == 0) {
            folders << it->profile->persistentStoragePath();
            delete it->profile;
        }
        it = table.erase(it);
    }
    return folders;
}

void releaseAtExit()
{
    waitForStorageToSettle(releaseUnused());
}

void registerCleanup()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Between test cases the harness keeps the old container until the program ends, so the
    // engine's late writes into it need no waiting here.
    TestHooks::onReset([] { releaseUnused(); });
    // Added after the engine's own clean-up (made with the first profile), so it runs before it:
    // profiles must be gone before the engine shuts down.
    qAddPostRoutine(releaseAtExit);
}

Entry *entryFor(const QString &pageClass)
{
    if (!WebProfilePool::isValidPageClass(pageClass)) {
        log(QStringLiteral("Web profiles: refused the page class \"%1\"").arg(pageClass));
        return nullptr;
    }
    auto &table = entries();
    auto it = table.find(pageClass);
    if (it != table.end())
        return &*it;

    const QString storage = AppContainer::directory(QStringLiteral("Library/WebKit/") + pageClass);
    auto *profile = new QWebEngineProfile(pageClass);
    profile->setPersistentStoragePath(storage);
    profile->setCachePath(storage + QStringLiteral("/Cache"));
    // The engine would write session cookies, login cookies among them, in clear into its cookie
    // database. Pages get their cookies from the program at every load instead.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    Entry entry;
    entry.profile = profile;
    entry.cookieStore = new WebCookieStore(profile->cookieStore(), profile);
    entry.defaultUserAgent = profile->httpUserAgent();
    registerCleanup();
    return &*table.insert(pageClass, entry);
}

} // namespace

bool WebProfilePool::isValidPageClass(const QString &pageClass)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    return pattern.match(pageClass).hasMatch();
}

QWebEngineProfile *WebProfilePool::profile(const QString &pageClass)
{
    Entry *entry = entryFor(pageClass);
    return entry ? entry->profile : nullptr;
}

WebCookieStore *WebProfilePool::cookieStore(const QString &pageClass)
{
    Entry *entry = entryFor(pageClass);
    return entry ? entry->cookieStore : nullptr;
}

QString WebProfilePool::defaultUserAgent(const QString &pageClass)
{
    Entry *entry = entryFor(pageClass);
    return entry ? entry->defaultUserAgent : QString();
}

void WebProfilePool::retain(const QString &pageClass)
{
    if (Entry *entry = entryFor(pageClass))
        ++entry->users;
}

void WebProfilePool::release(const QString &pageClass)
{
    auto it = entries().find(pageClass);
    if (it != entries().end() && it->users > 0)
        --it->users;
}

} // namespace platform
