/*
 * Forwards each cookie-jar call of the network access manager to CookieStore::shared(), so the jar
 * keeps no cookies itself. Inserting and updating both become setCookie and return true whatever
 * the store does.
 */
#include "platform/net/SharedCookieJar.h"

#include "platform/net/CookieStore.h"

namespace platform {

QList<QNetworkCookie> SharedCookieJar::cookiesForUrl(const QUrl &url) const
{
    return CookieStore::shared()->cookiesForURL(url);
}

bool SharedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    return CookieStore::shared()->setCookies(cookies, url);
}

bool SharedCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    CookieStore::shared()->setCookie(cookie);
    return true;
}

bool SharedCookieJar::updateCookie(const QNetworkCookie &cookie)
{
    CookieStore::shared()->setCookie(cookie);
    return true;
}

bool SharedCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    return CookieStore::shared()->deleteCookie(cookie);
}

} // namespace platform
