#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace platform {

// The one shared HTTP cookie store of the program, like the phone's: every HttpClient sends and
// receives its cookies through it, and the application reads, sets and deletes them directly.
// Cookies keep the order in which they were stored (a replaced cookie moves to the end).
// Cookies with an expiry date persist in <container>/Library/Cookies/Cookies.json across runs
// (the file is written when they change); session cookies live until the program ends. Expired cookies are dropped. A file that cannot
// be read back (damaged, no regular file, too large) is set aside and the store starts empty.
// Main thread only.
class CookieStore : public QObject
{
    Q_OBJECT
public:
    // The largest cookie file read back; a larger one is set aside like a damaged one.
    static constexpr qint64 kMaximumFileBytes = 16 * 1024 * 1024;

    static CookieStore *shared();
    // Forgets the shared instance; the next shared() reads the file again (restarts in tests).
    static void resetShared();

    QList<QNetworkCookie> cookies() const;
    // The cookies a request to url carries (domain, path, secure and expiry rules).
    QList<QNetworkCookie> cookiesForURL(const QUrl &url) const;

    // Stores a cookie as given, replacing one with the same name, domain and path; a cookie
    // whose expiry date has passed deletes that one instead.
    void setCookie(const QNetworkCookie &cookie);
    // Stores the cookies of a reply from url: a missing domain or path is taken from url and a
    // cookie for a foreign domain is refused. True when the store changed.
    bool setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url);
    // Removes the cookie with the same name, domain and path. True when one was removed.
    bool deleteCookie(const QNetworkCookie &cookie);

    // The phone's cookie property dictionary: "Name", "Value", "Domain", "Path", "Version",
    // "Expires" (a date; absent for a session cookie), "Discard" ("TRUE" for a session cookie),
    // "Secure" and "HttpOnly" ("TRUE" when set), "sameSite" (when set).
    static QVariantMap properties(const QNetworkCookie &cookie);
    // A cookie rebuilt from such a dictionary. "Name", "Value" and "Domain" (or "OriginURL")
    // are required; "Path" defaults to "/"; "Max-Age" (seconds) may stand for "Expires".
    // Nothing when the dictionary does not describe a cookie.
    static std::optional<QNetworkCookie> cookieWithProperties(const QVariantMap &properties);
    // The cookies of the store file's contents; nothing when any entry cannot be read.
    static std::optional<QList<QNetworkCookie>> decodeFile(const QByteArray &bytes);

    QString filePath() const;

signals:
    void cookiesChanged();

private:
    CookieStore();
    ~CookieStore() override;
    void load();
    void save() const;
    void changed();

    struct Private;
    Private *d;
};

} // namespace platform
