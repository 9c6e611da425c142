#pragma once

#include <QByteArray>
#include <optional>

// The "Set-Cookie" text of the latest GET reply that carried one ("MiPushUsingCookie"), kept only
// for the log. It holds session cookies, so it is a keychain item beside the login secrets,
// never a clear user-defaults value. Every request logs it and a reply may change it each time,
// so it lives in memory: the keychain is read once per run, and a changed text is stored off the
// request's road (the keychain's own writer, the latest of quick changes only).
class KeptReplyCookie
{
public:
    // Main thread only.
    static std::optional<QByteArray> text();
    static void keep(const QByteArray &text);
};
