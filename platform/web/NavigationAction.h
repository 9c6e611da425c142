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

// A navigation about to start in a web view: a load, a link, a form, a frame's address.
struct NavigationAction
{
    QUrl url;
    NavigationType navigationType = NavigationType::Other;
    bool isMainFrame = true;
};

} // namespace platform
