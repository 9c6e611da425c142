/*
 * Registers the program's messenger app id and universal link, builds and opens authorisation
 * requests, and checks the addresses that come back before handing a parsed answer to a delegate.
 * Registration lives in one function-local record that a test reset clears. An empty app id means
 * unregistered, and registerApp stores nothing unless both checks pass. Each incoming address has
 * its shape checked against the registration. deliver then parses the query strictly and calls the
 * delegate synchronously. Every refusal logs the address with its query, fragment and user info
 * removed.
 */
#include "platform/kits/sharing/WeChatClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/sharing/WeChatClientDelegate.h"
#include "platform/ui/Application.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <optional>

namespace platform {

namespace {

struct Registration
{
    QString appId;
    QString universalLink;
};

Registration &registration()
{
    static Registration state;
    static const bool hooked = [] {
        TestHooks::onReset([] { state = Registration(); });
        return true;
    }();
    Q_UNUSED(hooked);
    return state;
}

const QString kMessengerScheme = QStringLiteral("weixin");
// The upper bound, in characters, on a code or a state.
constexpr int kLongestValue = 512;

// Codes and states are short printable texts; anything else is not the messenger's answer.
bool isPlainValue(const QString &value)
{
    // Printable ASCII without the space, so spaces and control characters fail. An empty value
    // matches.
    static const QRegularExpression printable(QStringLiteral("^[\\x21-\\x7e]*$"));
    return value.size() <= kLongestValue && printable.match(value).hasMatch();
}

// The reply's query holds "code" and "state" at most once each and nothing else.
std::optional<WeChatAuthResponse> authResponseFrom(const QUrl &url)
{
    const QUrlQuery query(url);
    QStringList keys;
    // Decoded keys are collected with repeats so they can be counted. A repeated code or state
    // fails, and so does any other key. For example, "?code=a&state=b&x=1" has three keys but only
    // two known ones.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        keys << item.first;
    if (keys.count(QStringLiteral("code")) > 1 || keys.count(QStringLiteral("state")) > 1
        || keys.size() != keys.count(QStringLiteral("code")) + keys.count(QStringLiteral("state")))
        return std::nullopt;
    // A missing key gives an empty value, which passes the check.
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!isPlainValue(code) || !isPlainValue(state))
        return std::nullopt;
    WeChatAuthResponse response;
    response.code = code;
    response.state = state;
    // An empty code is read as a cancellation, so "?state=s", or no query at all, becomes
    // UserCancel.
    response.errCode = code.isEmpty() ? WeChatAuthResponse::UserCancel : WeChatAuthResponse::Success;
    return response;
}

// Opened addresses carry the authorisation code in their query: it never reaches the log.
bool refuse(const QUrl &url, const QString &why)
{
    log(QStringLiteral("WeChat client: refused %1 \"%2\"")
            .arg(why, url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()));
    return false;
}

bool deliver(const QUrl &url, WeChatClientDelegate *delegate)
{
    const std::optional<WeChatAuthResponse> response = authResponseFrom(url);
    // A fragment is refused even when the query is valid.
    if (!response || url.hasFragment())
        return refuse(url, QStringLiteral("a malformed authorisation answer:"));
    // With a null delegate the answer is still accepted and true is returned, but nobody hears it.
    if (delegate)
        delegate->onResp(*response);
    return true;
}

} // namespace

bool WeChatClient::registerApp(const QString &appId, const QString &universalLink)
{
    // One letter followed by up to 63 letters or digits.
    static const QRegularExpression schemeLike(QStringLiteral("^[A-Za-z][A-Za-z0-9]{0,63}$"));
    const QUrl link(universalLink, QUrl::StrictMode);
    if (!schemeLike.match(appId).hasMatch()) {
        log(QStringLiteral("WeChat client: refused the app id \"%1\"").arg(appId));
        return false;
    }
    if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty()
        || !universalLink.endsWith(u'/')) {
        log(QStringLiteral("WeChat client: refused the universal link \"%1\"").arg(universalLink));
        return false;
    }
    // The id is stored lower-cased. The universal-link path is then compared exactly against this
    // lower-case id, so registering "WxAbc" expects ".../wxabc/oauth".
    registration() = {appId.toLower(), universalLink};
    return true;
}

bool WeChatClient::isRegistered()
{
    return !registration().appId.isEmpty();
}

QString WeChatClient::appId()
{
    return registration().appId;
}

QString WeChatClient::universalLink()
{
    return registration().universalLink;
}

bool WeChatClient::isAppInstalled()
{
    return Application::shared()->canOpenURL(QUrl(kMessengerScheme + QStringLiteral("://")));
}

QUrl WeChatClient::authRequestURL(const WeChatAuthRequest &request)
{
    QUrl url;
    url.setScheme(kMessengerScheme);
    url.setHost(QStringLiteral("app"));
    url.setPath(QStringLiteral("/%1/auth/").arg(appId()));
    QUrlQuery query;
    // Values are percent-encoded first, so an '&' or '=' inside a scope or state cannot split the
    // query.
    query.addQueryItem(QStringLiteral("scope"), QString::fromUtf8(QUrl::toPercentEncoding(request.scope)));
    query.addQueryItem(QStringLiteral("state"), QString::fromUtf8(QUrl::toPercentEncoding(request.state)));
    url.setQuery(query);
    return url;
}

bool WeChatClient::sendAuthRequest(const WeChatAuthRequest &request, const std::function<void(bool)> &completion)
{
    if (!isRegistered()) {
        log(QStringLiteral("WeChat client: authorisation request before registration"));
        // Here the completion runs before this call returns.
        if (completion)
            completion(false);
        return false;
    }
    // Whether a program takes the messenger's address only the desktop knows, once it has tried.
    return Application::shared()->openURL(authRequestURL(request), {}, [completion](bool opened) {
        if (!opened)
            log(QStringLiteral("WeChat client: no program takes the messenger's addresses"));
        if (completion)
            completion(opened);
    });
}

bool WeChatClient::handleOpenURL(const QUrl &url, WeChatClientDelegate *delegate)
{
    if (!isRegistered())
        return refuse(url, QStringLiteral("an opened address before registration:"));
    // Only "<app id>://oauth" is accepted, with no path, user info or port. The scheme is compared
    // without regard to case.
    if (url.scheme().compare(appId(), Qt::CaseInsensitive) != 0 || url.host() != QLatin1String("oauth")
        || !url.path().isEmpty() || !url.userInfo().isEmpty() || url.port() != -1)
        return refuse(url, QStringLiteral("an opened address that is no WeChat reply:"));
    return deliver(url, delegate);
}

bool WeChatClient::handleOpenUniversalLink(const QUrl &link, WeChatClientDelegate *delegate)
{
    if (!isRegistered())
        return refuse(link, QStringLiteral("a universal link before registration:"));
    const QUrl base(universalLink());
    if (link.scheme() != QLatin1String("https") || link.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || link.port() != base.port() || !link.userInfo().isEmpty()
        || link.path() != base.path() + appId() + QStringLiteral("/oauth"))
        return refuse(link, QStringLiteral("a universal link that is no WeChat reply:"));
    return deliver(link, delegate);
}

} // namespace platform
