/*
 * Keeps the program's cookies in a Qt cookie jar and mirrors the ones with an expiry date into a
 * JSON file in the app container. shared() creates the store and calls load() once, which reads
 * the file or sets a damaged one aside. Every successful setCookie, setCookies or deleteCookie
 * goes through changed(), which saves and then emits cookiesChanged(). save() compares the encoded
 * bytes with the last ones it wrote, so a change that touches only session cookies leaves the file
 * as it is.
 */
#include "platform/net/CookieStore.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/ValueHelpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>

#include <algorithm>

namespace platform {

namespace {

// Relative to the app container; filePath() resolves it through AppContainer.
const QString kFile = QStringLiteral("Library/Cookies/Cookies.json");
// Written for "Discard", "Secure" and "HttpOnly"; truthy() reads it back without regard to case.
const QString kTrue = QStringLiteral("TRUE");

// Qt's cookie jar does the matching and validation; this exposes its list.
class CookieList : public QNetworkCookieJar
{
public:
    // These expose QNetworkCookieJar's protected list accessors, so the store can read and replace
    // the jar's list while the jar still does matching and validation.
    QList<QNetworkCookie> all() const { return allCookies(); }
    void replaceAll(const QList<QNetworkCookie> &cookies) { setAllCookies(cookies); }
};

// A session cookie never counts as expired here, and an expiry equal to now already does.
bool isExpired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

// A string is true for "TRUE" or "yes" in any case, or whenever boolValue accepts it; a missing
// key gives an invalid QVariant and so false.
bool truthy(const QVariant &value)
{
    if (isString(value)) {
        const QString text = value.toString().trimmed();
        return text.compare(kTrue, Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || boolValue(value);
    }
    return value.isValid() && boolValue(value);
}

// Unknown or empty text gives Default, which sameSiteText() turns back into an empty string, so
// properties() leaves the key out.
QNetworkCookie::SameSite sameSiteFrom(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("lax")) return QNetworkCookie::SameSite::Lax;
    if (lower == QLatin1String("strict")) return QNetworkCookie::SameSite::Strict;
    if (lower == QLatin1String("none")) return QNetworkCookie::SameSite::None;
    return QNetworkCookie::SameSite::Default;
}

QString sameSiteText(QNetworkCookie::SameSite sameSite)
{
    switch (sameSite) {
    case QNetworkCookie::SameSite::Lax: return QStringLiteral("lax");
    case QNetworkCookie::SameSite::Strict: return QStringLiteral("strict");
    case QNetworkCookie::SameSite::None: return QStringLiteral("none");
    default: return QString();
    }
}

// Created lazily by shared() and deleted by resetShared().
CookieStore *g_shared = nullptr;

} // namespace

struct CookieStore::Private
{
    CookieList list;
    // Cleared only when load() found a damaged file it could not set aside; save() then writes
    // nothing.
    bool writable = true;
    // What the file was last written with: a change of session cookies alone (a portal may send
    // a new session token with every reply) leaves the file as it is.
    QByteArray written;
};

// The file as save() writes it: an array of property dictionaries whose values are all texts,
// each a cookie with an expiry date. The whole file or nothing, so that a save never silently
// drops entries that could not be read.
std::optional<QList<QNetworkCookie>> CookieStore::decodeFile(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QNetworkCookie> cookies;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        // toObject() on a non-object entry yields an empty object, for which all_of is true, so
        // the isObject() check below is still needed.
        const bool allTexts = std::all_of(object.begin(), object.end(), [](const auto &value) { return value.isString(); });
        if (!entry.isObject() || !allTexts)
            return std::nullopt;
        const std::optional<QNetworkCookie> cookie = CookieStore::cookieWithProperties(object.toVariantMap());
        // save() never writes session cookies, so a session cookie here means the file did not
        // come from save().
        if (!cookie || cookie->isSessionCookie())
            return std::nullopt;
        cookies.append(*cookie);
    }
    return cookies;
}

CookieStore *CookieStore::shared()
{
    // Registered on the first call only, so each test reset drops the instance and the next call
    // loads the file again.
    static bool hookRegistered = false;
    if (!hookRegistered) {
        hookRegistered = true;
        TestHooks::onReset([] { resetShared(); });
    }
    if (!g_shared) {
        g_shared = new CookieStore;
        // Loaded before the first caller sees the store.
        g_shared->load();
    }
    return g_shared;
}

void CookieStore::resetShared()
{
    delete g_shared;
    g_shared = nullptr;
}

CookieStore::CookieStore()
    : d(new Private)
{
}

CookieStore::~CookieStore()
{
    delete d;
}

QString CookieStore::filePath() const
{
    return AppContainer::filePath(kFile);
}

QList<QNetworkCookie> CookieStore::cookies() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> live = d->list.all();
    // The jar may still hold expired cookies; they are filtered out each time the list is read.
    live.removeIf([&](const QNetworkCookie &cookie) { return isExpired(cookie, now); });
    return live;
}

QList<QNetworkCookie> CookieStore::cookiesForURL(const QUrl &url) const
{
    return d->list.cookiesForUrl(url);
}

void CookieStore::setCookie(const QNetworkCookie &cookie)
{
    // An unnamed cookie is dropped without a save or a signal.
    if (cookie.name().isEmpty())
        return;
    d->list.insertCookie(cookie);
    changed();
}

bool CookieStore::setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // The whole list is compared before and after, because setCookiesFromUrl may refuse some
    // cookies or all of them.
    const QList<QNetworkCookie> before = d->list.all();
    d->list.setCookiesFromUrl(cookies, url);
    if (d->list.all() == before)
        return false;
    changed();
    return true;
}

bool CookieStore::deleteCookie(const QNetworkCookie &cookie)
{
    if (!d->list.deleteCookie(cookie))
        return false;
    changed();
    return true;
}

void CookieStore::changed()
{
    // The file is saved before listeners are told.
    save();
    emit cookiesChanged();
}

QVariantMap CookieStore::properties(const QNetworkCookie &cookie)
{
    QVariantMap map;
    map.insert(QStringLiteral("Name"), QString::fromUtf8(cookie.name()));
    map.insert(QStringLiteral("Value"), QString::fromUtf8(cookie.value()));
    map.insert(QStringLiteral("Domain"), cookie.domain());
    // An empty path is written as "/", the same default cookieWithProperties() applies.
    map.insert(QStringLiteral("Path"), cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    map.insert(QStringLiteral("Version"), QStringLiteral("0"));
    if (cookie.isSessionCookie())
        map.insert(QStringLiteral("Discard"), kTrue);
    else
        map.insert(QStringLiteral("Expires"), cookie.expirationDate().toUTC());
    if (cookie.isSecure())
        map.insert(QStringLiteral("Secure"), kTrue);
    if (cookie.isHttpOnly())
        map.insert(QStringLiteral("HttpOnly"), kTrue);
    const QString sameSite = sameSiteText(cookie.sameSitePolicy());
    if (!sameSite.isEmpty())
        map.insert(QStringLiteral("sameSite"), sameSite);
    return map;
}

std::optional<QNetworkCookie> CookieStore::cookieWithProperties(const QVariantMap &properties)
{
    const QVariant name = properties.value(QStringLiteral("Name"));
    const QVariant value = properties.value(QStringLiteral("Value"));
    // A numeric value is accepted and turned into text by describe().
    if (!isString(name) || name.toString().isEmpty() || !(isString(value) || isNumber(value)))
        return std::nullopt;

    QString domain = properties.value(QStringLiteral("Domain")).toString();
    if (domain.isEmpty())
        domain = QUrl(properties.value(QStringLiteral("OriginURL")).toString()).host();
    if (domain.isEmpty())
        return std::nullopt;

    QNetworkCookie cookie(name.toString().toUtf8(), describe(value).toUtf8());
    cookie.setDomain(domain);
    const QString path = properties.value(QStringLiteral("Path")).toString();
    cookie.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    cookie.setSecure(truthy(properties.value(QStringLiteral("Secure"))));
    cookie.setHttpOnly(truthy(properties.value(QStringLiteral("HttpOnly"))));
    cookie.setSameSitePolicy(sameSiteFrom(properties.value(QStringLiteral("sameSite")).toString()));

    const QVariant expires = properties.value(QStringLiteral("Expires"));
    const QVariant maxAge = properties.value(QStringLiteral("Max-Age"));
    // "Expires" wins as a QDateTime, then as ISO text; otherwise "Max-Age" counts unless "Discard"
    // is truthy. For example, "Max-Age" 3600 with no "Expires" expires an hour from now. If none
    // of these applies, the cookie stays a session cookie.
    if (expires.metaType().id() == QMetaType::QDateTime && expires.toDateTime().isValid())
        cookie.setExpirationDate(expires.toDateTime());
    else if (isString(expires) && QDateTime::fromString(expires.toString(), Qt::ISODate).isValid())
        cookie.setExpirationDate(QDateTime::fromString(expires.toString(), Qt::ISODate));
    else if (maxAge.isValid() && !truthy(properties.value(QStringLiteral("Discard"))))
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(integerValue(maxAge)));
    return cookie;
}

void CookieStore::load()
{
    const QString path = filePath();
    // Leftovers are removed before the existence check, so only the file itself is looked for.
    AppContainer::removeLeftovers(path);
    if (!QFileInfo::exists(path))
        return;
    QByteArray bytes;
    QString why;
    QString damage;
    QList<QNetworkCookie> stored;
    // A file larger than kMaximumFileBytes fails here and is treated as damaged.
    if (!RegularFile::readAll(path, kMaximumFileBytes, &bytes, &why))
        damage = QStringLiteral("it is not read (%1)").arg(why);
    else if (const auto cookies = decodeFile(bytes))
        stored = *cookies;
    else
        damage = QStringLiteral("it is not a list of stored cookies");
    if (!damage.isEmpty()) {
        // Kept aside rather than overwritten by the next save; the store goes on empty. What
        // cannot be moved aside is not written over either.
        if (!AppContainer::setAside(path, damage)) {
            // If the file could not be set aside, later saves are skipped so that it is never
            // overwritten.
            d->writable = false;
            log(QStringLiteral("cookie store: changes to %1 are kept in memory only").arg(path));
        }
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired entries are dropped; the file still lists them until the next change saves.
    stored.removeIf([&](const QNetworkCookie &cookie) { return isExpired(cookie, now); });
    d->list.replaceAll(stored);
}

void CookieStore::save() const
{
    if (!d->writable)
        return;
    QJsonArray array;
    // cookies() already leaves expired cookies out, so they are not written.
    for (const QNetworkCookie &cookie : cookies()) {
        if (cookie.isSessionCookie())
            continue;
        QVariantMap map = properties(cookie);
        // The expiry becomes ISO text with milliseconds, so that every value decodeFile() meets is
        // a string.
        map.insert(QStringLiteral("Expires"), cookie.expirationDate().toUTC().toString(Qt::ISODateWithMs));
        array.append(QJsonObject::fromVariantMap(map));
    }
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // Identical bytes mean only session cookies changed, so the write is skipped.
    if (bytes == d->written)
        return;
    // written is updated only when the write succeeds, so a failed write is tried again on the
    // next change.
    if (AppContainer::writeFileAtomically(filePath(), bytes))
        d->written = bytes;
    else
        log(QStringLiteral("cookie store: could not write %1").arg(filePath()));
}

} // namespace platform
