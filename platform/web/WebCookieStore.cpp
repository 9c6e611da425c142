#include "platform/web/WebCookieStore.h"

#include "platform/foundation/Log.h"

#include <QMetaObject>
#include <QWebEngineCookieStore>

namespace platform {

WebCookieStore::WebCookieStore(QWebEngineCookieStore *engineStore, QObject *parent)
    : QObject(parent)
    , m_engineStore(engineStore)
{
    // The engine only tells about cookies as it sees them change; loading them all once at the
    // start fills the list with the ones kept on disk from earlier runs.
    connect(m_engineStore, &QWebEngineCookieStore::cookieAdded, this, &WebCookieStore::remember);
    connect(m_engineStore, &QWebEngineCookieStore::cookieRemoved, this, &WebCookieStore::forget);
    m_engineStore->loadAllCookies();
}

void WebCookieStore::setCookie(const QNetworkCookie &cookie, std::function<void()> completion)
{
    if (cookie.name().isEmpty() || cookie.domain().isEmpty()) {
        log(QStringLiteral("Web cookie store: refused a cookie without %1")
                .arg(cookie.name().isEmpty() ? QStringLiteral("a name") : QStringLiteral("a domain")));
    } else {
        remember(cookie);
        m_engineStore->setCookie(cookie);
    }
    later(std::move(completion));
}

void WebCookieStore::deleteCookie(const QNetworkCookie &cookie, std::function<void()> completion)
{
    forget(cookie);
    m_engineStore->deleteCookie(cookie);
    later(std::move(completion));
}

void WebCookieStore::getAllCookies(std::function<void(const QList<QNetworkCookie> &)> completion) const
{
    if (!completion)
        return;
    later([this, completion = std::move(completion)] { completion(m_cookies); });
}

namespace {

// The engine reports a domain cookie's domain with its leading dot and an unset path as "/".
bool sameCookie(const QNetworkCookie &a, const QNetworkCookie &b)
{
    auto bare = [](QString domain) { return domain.startsWith(u'.') ? domain.mid(1) : domain; };
    auto path = [](const QString &value) { return value.isEmpty() ? QStringLiteral("/") : value; };
    return a.name() == b.name() && path(a.path()) == path(b.path())
        && bare(a.domain()).compare(bare(b.domain()), Qt::CaseInsensitive) == 0;
}

} // namespace

void WebCookieStore::remember(const QNetworkCookie &cookie)
{
    m_cookies.removeIf([&](const QNetworkCookie &known) { return sameCookie(known, cookie); });
    m_cookies.append(cookie);
    emit cookiesDidChange();
}

void WebCookieStore::forget(const QNetworkCookie &cookie)
{
    if (m_cookies.removeIf([&](const QNetworkCookie &known) { return sameCookie(known, cookie); }) > 0)
        emit cookiesDidChange();
}

void WebCookieStore::later(std::function<void()> work) const
{
    if (!work)
        return;
    QMetaObject::invokeMethod(const_cast<WebCookieStore *>(this), std::move(work), Qt::QueuedConnection);
}

} // namespace platform
