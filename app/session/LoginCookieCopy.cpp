/*
 * Keeps a keychain copy of the portal login cookies. saveFromSharedStore filters the shared cookie
 * store and turns each matching cookie into a property map with its dates as text, then writes the
 * list as JSON. saved reads the list back and turns the Expires text into a date again. The item
 * sits under the login secrets' service, with its own account. deletePortalCookies clears the same
 * cookies from the live store and leaves the copy alone.
 */
#include "app/session/LoginCookieCopy.h"

#include "app/session/LoginModel.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/CookieStore.h"

namespace {

const QString kAccount = QStringLiteral("kovaCookies");

// Dates do not survive JSON as dates; keep them as ISO texts in the item.
QVariantMap storable(QVariantMap properties)
{
    // Every QDateTime value becomes UTC ISO text with milliseconds, whatever its key. Only Expires
    // is converted back in restored, so any other date comes back as text.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it->metaType().id() == QMetaType::QDateTime)
            *it = it->toDateTime().toUTC().toString(Qt::ISODateWithMs);
    }
    return properties;
}

QVariantMap restored(QVariantMap properties)
{
    const QString expires = QStringLiteral("Expires");
    if (properties.contains(expires)) {
        const QDateTime date = QDateTime::fromString(properties.value(expires).toString(), Qt::ISODateWithMs);
        // Text that does not parse stays text rather than becoming an invalid date.
        if (date.isValid())
            properties.insert(expires, date);
    }
    return properties;
}

} // namespace

bool LoginCookieCopy::isPortalCookie(const QNetworkCookie &cookie)
{
    // Names are matched exactly and case-sensitively; domain and path are not checked.
    return cookie.name() == "za" || cookie.name() == "tza";
}

void LoginCookieCopy::saveFromSharedStore()
{
    QVariantList copy;
    const QList<QNetworkCookie> cookies = platform::CookieStore::shared()->cookies();
    for (const QNetworkCookie &cookie : cookies) {
        if (isPortalCookie(cookie))
            copy.append(storable(platform::CookieStore::properties(cookie)));
    }
    if (!platform::Keychain::setPassword(LoginModel::secretService(), kAccount, platform::variantToJson(copy)))
        platform::log(QStringLiteral("LoginCookieCopy: the keychain refused the cookie copy"));
}

QVariantList LoginCookieCopy::saved()
{
    const auto item = platform::Keychain::password(LoginModel::secretService(), kAccount);
    if (!item)
        return {};
    bool ok = false;
    const QVariant value = platform::jsonToVariant(*item, &ok);
    // A missing item gives an empty list without a log. An item that is present but unparsable, or
    // not an array, is logged and then also gives an empty list.
    if (!ok || !platform::isArray(value)) {
        platform::log(QStringLiteral("LoginCookieCopy: the saved cookie copy is unreadable; ignored"));
        return {};
    }
    QVariantList cookies;
    for (const QVariant &entry : value.toList()) {
        // Entries that are not dictionaries are dropped without a log.
        if (platform::isDictionary(entry))
            cookies.append(restored(entry.toMap()));
    }
    return cookies;
}

bool LoginCookieCopy::exists()
{
    return platform::Keychain::password(LoginModel::secretService(), kAccount).has_value();
}

void LoginCookieCopy::remove()
{
    platform::Keychain::remove(LoginModel::secretService(), kAccount);
}

void LoginCookieCopy::deletePortalCookies()
{
    platform::CookieStore *store = platform::CookieStore::shared();
    // Deletion works over a snapshot, so the store can change during the loop.
    const QList<QNetworkCookie> snapshot = store->cookies();
    for (const QNetworkCookie &cookie : snapshot) {
        if (isPortalCookie(cookie))
            store->deleteCookie(cookie);
    }
}
