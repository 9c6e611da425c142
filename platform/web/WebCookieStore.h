#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <functional>

class QWebEngineCookieStore;

namespace platform {

// The cookie store of a web view: the one of its page class's engine profile, so cookies set
// here reach every page of that class. The engine works on its own thread; every operation is
// asynchronous and its completion runs later on the main thread.
class WebCookieStore : public QObject
{
    Q_OBJECT
public:
    explicit WebCookieStore(QWebEngineCookieStore *engineStore, QObject *parent = nullptr);

    // A cookie needs a name and a domain; one without is refused with a log line (the completion
    // still runs, so nobody waits for ever).
    void setCookie(const QNetworkCookie &cookie, std::function<void()> completion = {});
    void deleteCookie(const QNetworkCookie &cookie, std::function<void()> completion = {});
    // Every cookie the profile holds: the stored ones and those set since by this store, by
    // pages or by their servers.
    void getAllCookies(std::function<void(const QList<QNetworkCookie> &)> completion) const;

signals:
    void cookiesDidChange();

private:
    void remember(const QNetworkCookie &cookie);
    void forget(const QNetworkCookie &cookie);
    void later(std::function<void()> work) const;

    QWebEngineCookieStore *m_engineStore;
    QList<QNetworkCookie> m_cookies;
};

} // namespace platform
