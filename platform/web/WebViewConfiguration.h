#pragma once

#include "platform/web/UserScript.h"

#include <QList>
#include <QString>

namespace platform {

// What a web view is made with. Web views of the same page class share one engine profile
// (storage, cookies, cache, user agent), kept for the whole run: the class's "process pool".
struct WebViewConfiguration
{
    // Names the shared profile and its storage folder; letters, digits, '_' and '-' only.
    QString pageClass;
    QList<UserScript> userScripts;
    // Appended, after one blank, to the engine's own user-agent text.
    QString applicationNameForUserAgent;
    // Replaces the whole user-agent text when not empty.
    QString customUserAgent;
    // Whether audio and video wait for a user's gesture before they play (the engine's default).
    // Media always play inline, inside the page.
    bool mediaPlaybackRequiresUserAction = true;
};

} // namespace platform
