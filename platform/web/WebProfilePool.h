#pragma once

#include <QString>

class QWebEngineProfile;

namespace platform {

class WebCookieStore;

// One persistent engine profile per page class, made with the class's first web view and kept
// for the run, with its storage under <container>/Library/WebKit/<page class>/. Cookies are the
// exception: they live in memory only and end with the run.
class WebProfilePool
{
public:
    // The class's profile; an unusable class name is refused with a log line and null returned.
    static QWebEngineProfile *profile(const QString &pageClass);
    static WebCookieStore *cookieStore(const QString &pageClass);
    // The engine's own user-agent text, before any application name was appended.
    static QString defaultUserAgent(const QString &pageClass);

    // Web views tell the pool when they start and stop using a profile, so that a profile is
    // only ever released once no page of its class is left.
    static void retain(const QString &pageClass);
    static void release(const QString &pageClass);

    static bool isValidPageClass(const QString &pageClass);
};

} // namespace platform
