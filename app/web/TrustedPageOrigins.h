#pragma once

#include <QStringList>
#include <QUrl>

// The school's own pages: the only pages whose messages the web home's bridge answers.
// A page is trusted when its address is http or https on one of the hosts of the stored home
// page ("redirect_url"), of the portal's configured base addresses, of the school's own
// deployment, or of the content roots stored from the school list. The hosts are read at each
// check, so a new sign-in or school takes effect at once.
class TrustedPageOrigins
{
public:
    static bool isTrusted(const QUrl &pageUrl);
    static QStringList trustedHosts();
};
