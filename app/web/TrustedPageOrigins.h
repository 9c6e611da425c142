#pragma once

#include <QStringList>
#include <QUrl>

// The school's own pages: the only pages whose messages the web home's bridge answers.
// A page is trusted when its origin (scheme, host and port) is the origin of the stored home
// page ("redirect_url"), of one of the portal's configured base addresses, of the school's own
// deployment, or of a content root stored from the school list. So a page is trusted over http
// only where that address itself is http, and another port of the same host is another origin.
// The addresses are read at each check, so a new sign-in or school takes effect at once.
class TrustedPageOrigins
{
public:
    static bool isTrusted(const QUrl &pageUrl);
    // "scheme://host:port" of http and https addresses; empty for any other address.
    static QString originOf(const QUrl &url);
    static QStringList trustedOrigins();
};
