#pragma once

#include <QString>

// What the application's web pages share: the user script that every page runs, the name the
// pages see in the user agent, and the local-storage entry set before a start page loads.
namespace PageScripts {

// Hands the page's cookies to a native receiver "currentCookies" where a page host offers one;
// this program offers none, so the script must not fail where there is none.
inline const QString currentCookiesScript = QStringLiteral(
    "window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.currentCookies"
    " && window.webkit.messageHandlers.currentCookies.postMessage(document.cookie);");
inline const QString applicationName = QStringLiteral("KOVA-IOS iphone");
inline const QString jumpEntryScript = QStringLiteral("window.localStorage.setItem(\"app-jump-url\",\"/mine\")");

} // namespace PageScripts
