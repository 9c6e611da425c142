#pragma once

#include <QString>

namespace platform {
class WebContentView;
class WebNavigationDelegate;
class WebView;
}

// What the application's page screens do alike with their web view.
namespace PageWebView {

// A page's web view: bridge log lines masked, the page class's own profile, the cookie script
// run at document end in every frame, media that play without a gesture, the agent name given,
// and `delegate` told of its navigations (also of the new windows its pages ask for).
platform::WebView *make(const QString &pageClass, const QString &agentName, platform::WebNavigationDelegate *delegate);
// Frees the content view when no view tree holds it (it never went on screen or was taken off).
void freeDetached(platform::WebContentView *content);

} // namespace PageWebView
