#pragma once

#include <QNetworkCookie>
#include <QVariantList>

// The saved copy of the portal's two login cookies ("za" and "tza"), from which the web home
// puts them back when the shared cookie store has lost them. The cookies are session secrets,
// so the copy ("kovaCookies", an array of cookie property dictionaries) is a keychain item,
// not a user-defaults value.
class LoginCookieCopy
{
public:
    static bool isPortalCookie(const QNetworkCookie &cookie);

    // Replaces the copy with the portal cookies now in the shared store (an empty array when
    // there are none).
    static void saveFromSharedStore();
    // The saved property dictionaries, in the store's order; empty when none are saved.
    static QVariantList saved();
    static bool exists();
    static void remove();

    // Deletes "za" and "tza" from the shared cookie store, other cookies stay.
    static void deletePortalCookies();
};
