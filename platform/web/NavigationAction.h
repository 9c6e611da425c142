#pragma once

#include <QUrl>

namespace platform {

enum class NavigationType {
    LinkActivated,
    FormSubmitted,
    BackForward,
    Reload,
    Other,
};

enum class NavigationActionPolicy {
    Cancel,
    Allow,
};

// A navigation about to start in a web view: a load, a link, a form, a frame's address, or a
// page's request for a new window (a link to another window, window.open after a click).
struct NavigationAction
{
    QUrl url;
    NavigationType navigationType = NavigationType::Other;
    // Whether it loads a main frame (of the new window, when it asks for one).
    bool isMainFrame = true;
    // A new window's first address. The web view opens no new windows: whatever the delegate
    // answers, nothing is shown for it.
    bool targetsNewWindow = false;
};

} // namespace platform
