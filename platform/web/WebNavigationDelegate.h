#pragma once

#include "platform/web/NavigationAction.h"

#include <QString>

namespace platform {

class WebView;

// Decides on a web view's navigations and hears how its loads end. Not owned by the web view.
class WebNavigationDelegate
{
public:
    virtual ~WebNavigationDelegate() = default;

    virtual NavigationActionPolicy decidePolicyForNavigationAction(WebView *webView,
                                                                   const NavigationAction &action)
    {
        Q_UNUSED(webView);
        Q_UNUSED(action);
        return NavigationActionPolicy::Allow;
    }
    virtual void didFinishNavigation(WebView *webView) { Q_UNUSED(webView); }
    virtual void didFailNavigation(WebView *webView, const QString &error)
    {
        Q_UNUSED(webView);
        Q_UNUSED(error);
    }
};

} // namespace platform
