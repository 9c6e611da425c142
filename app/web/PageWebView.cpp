/*
 * Creates the web views of page screens and frees content views that no view tree holds. make
 * installs the bridge log masking before it builds the configuration, then sets the delegate on
 * the finished view.
 */
#include "app/web/PageWebView.h"

#include "app/web/BridgeLogMasker.h"
#include "app/web/PageScripts.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebView.h"

namespace PageWebView {

platform::WebView *make(const QString &pageClass, const QString &agentName, platform::WebNavigationDelegate *delegate)
{
    BridgeLogMasker::install();
    platform::WebViewConfiguration configuration;
    configuration.pageClass = pageClass;
    // Every frame hands over its own cookies, where the page offers a receiver for them.
    configuration.userScripts.append({PageScripts::currentCookiesScript, platform::UserScript::InjectionTime::AtDocumentEnd, false});
    configuration.applicationNameForUserAgent = agentName;
    configuration.mediaPlaybackRequiresUserAction = false;
    auto *webView = new platform::WebView(configuration);
    webView->setNavigationDelegate(delegate);
    return webView;
}

// A content view is deleted only when it has no superview. One that is still in a view tree is
// left alone, and null is ignored.
void freeDetached(platform::WebContentView *content)
{
    if (content && !content->superview())
        delete content;
}

} // namespace PageWebView
