#pragma once

#include <QString>

// What the application's web pages share: the user script that every page runs, the name the
// pages see in the user agent, and the local-storage entry set before a start page loads.
namespace PageScripts {

inline const QString currentCookiesScript =
    QStringLiteral("window.webkit.messageHandlers.currentCookies.postMessage(document.cookie);");
inline const QString applicationName = QStringLiteral("KOVA-IOS iphone");
inline const QString jumpEntryScript = QStringLiteral("window.localStorage.setItem(\"app-jump-url\",\"/mine\")");

} // namespace PageScripts
