#pragma once

#include "platform/kits/sharing/WeChatAuthRequest.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

class WeChatClientDelegate;

// The messenger's client library. Requests leave through the messenger's own address scheme,
// opened by the desktop; answers come back as addresses opened in this program
// ("<app id>://oauth?code=..&state=..") or as universal links under the registered link
// ("<universal link><app id>/oauth?code=..&state=..").
class WeChatClient
{
public:
    // The app id must be usable as an address scheme (letters and digits); the universal link
    // an https address ending in "/". Refused with a log line otherwise.
    static bool registerApp(const QString &appId, const QString &universalLink);
    static bool isRegistered();
    static QString appId();
    static QString universalLink();

    // Whether some program takes the messenger's addresses.
    static bool isAppInstalled();

    // The messenger's address for a request: "weixin://app/<app id>/auth/?scope=..&state=..".
    static QUrl authRequestURL(const WeChatAuthRequest &request);
    // Opens the messenger with the request. False, with a log line, when the program is not
    // registered. The completion, when given, learns whether a program took the address (false,
    // with a log line, when none does), once the desktop has answered.
    static bool sendAuthRequest(const WeChatAuthRequest &request,
                                const std::function<void(bool sent)> &completion = {});

    // Answers whether the address was the messenger's answer to this program; a recognised
    // answer reaches the delegate before this returns. Only the exact reply form is taken
    // ("<app id>://oauth" with a query of "code" and "state" alone); anything else is answered
    // false with a log line that leaves out the address's query.
    static bool handleOpenURL(const QUrl &url, WeChatClientDelegate *delegate);
    // The same for a universal link (the web page address of the opened activity).
    static bool handleOpenUniversalLink(const QUrl &link, WeChatClientDelegate *delegate);
};

} // namespace platform
