#pragma once

#include <QNetworkCookieJar>

namespace platform {

// The cookie jar of a network access manager, backed by the shared cookie store: cookies sent
// with a request and cookies set by a reply all go through CookieStore::shared().
class SharedCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool updateCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;
};

} // namespace platform
