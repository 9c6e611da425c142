/*
 * Registers an app id and universal link for the messenger, builds and opens its authorisation
 * address, and turns the messenger's answers into a WeChatAuthResponse for a delegate. Answers
 * arrive either by the app's own scheme or by the universal link. Registration lives in one
 * process-wide state that test hooks reset. The answer handlers do nothing until registerApp has
 * succeeded, and both routes check the address's shape before deliver parses code and state.
 */
#include "platform/kits/WeChatClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/WeChatClientDelegate.h"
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
    // Runs once, on first use, so the reset hook is registered a single time.
    static const bool hooked = [] {
        TestHooks::onReset([] { state = Registration(); });
        return true;
    }();
    Q_UNUSED(hooked);
    return state;
}

const QString kMessengerScheme = QStringLiteral("weixin");
constexpr int kLongestValue = 512;

// Codes and states are short printable texts; anything else is not the messenger's answer.
bool isPlainValue(const QString &value)
{
    // Only printable ASCII without spaces (0x21 to 0x7e) is allowed, and an empty value matches
    // too.
    static const QRegularExpression printable(QStringLiteral("^[\\x21-\\x7e]*$"));
    return value.size() <= kLongestValue && printable.match(value).hasMatch();
}

std::optional<WeChatAuthResponse> authResponseFrom(const QUrl &url)
{
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!isPlainValue(code) || !isPlainValue(state))
        return std::nullopt;
    WeChatAuthResponse response;
    response.code = code;
    response.state = state;
    // An answer without a code counts as the user cancelling: code absent and state=x gives
    // UserCancel with state x, and a missing state is simply empty.
    response.errCode = code.isEmpty() ? WeChatAuthResponse::UserCancel : WeChatAuthResponse::Success;
    return response;
}

bool deliver(const QUrl &url, WeChatClientDelegate *delegate)
{
    const std::optional<WeChatAuthResponse> response = authResponseFrom(url);
    if (!response) {
        log(QStringLiteral("WeChat client: refused a malformed authorisation answer"));
        return false;
    }
    // A null delegate still counts as handled, because the URL was the messenger's answer.
    if (delegate)
        delegate->onResp(*response);
    return true;
}

} // namespace

bool WeChatClient::registerApp(const QString &appId, const QString &universalLink)
{
    // The app id is compared against the scheme of incoming answers, so it must start with a
    // letter and hold at most 64 letters or digits.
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
    // The id is stored lower-cased, so handleOpenURL's scheme comparison ignores case while the
    // universal-link path check expects this lower-case form.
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
    query.addQueryItem(QStringLiteral("scope"), QString::fromUtf8(QUrl::toPercentEncoding(request.scope)));
    query.addQueryItem(QStringLiteral("state"), QString::fromUtf8(QUrl::toPercentEncoding(request.state)));
    url.setQuery(query);
    return url;
}

bool WeChatClient::sendAuthRequest(const WeChatAuthRequest &request, const std::function<void(bool)> &completion)
{
    // Passes the returned flag to the completion as well, if there is one, so both report the same
    // outcome.
    auto answer = [&completion](bool sent) {
        if (completion)
            completion(sent);
        return sent;
    };
    if (!isRegistered()) {
        log(QStringLiteral("WeChat client: authorisation request before registration"));
        return answer(false);
    }
    const QUrl url = authRequestURL(request);
    if (!Application::shared()->canOpenURL(url)) {
        log(QStringLiteral("WeChat client: no program takes the messenger's addresses"));
        return answer(false);
    }
    return answer(Application::shared()->openURL(url));
}

bool WeChatClient::handleOpenURL(const QUrl &url, WeChatClientDelegate *delegate)
{
    // Other schemes do not belong to this client, so it returns false without logging and the
    // caller can try other handlers.
    if (!isRegistered() || url.scheme().compare(appId(), Qt::CaseInsensitive) != 0)
        return false;
    if (url.host() != QLatin1String("oauth")) {
        log(QStringLiteral("WeChat client: refused an answer of an unknown kind"));
        return false;
    }
    return deliver(url, delegate);
}

bool WeChatClient::handleOpenUniversalLink(const QUrl &link, WeChatClientDelegate *delegate)
{
    if (!isRegistered())
        return false;
    const QUrl base(universalLink());
    if (link.scheme() != QLatin1String("https") || link.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || link.port() != base.port() || !link.path().startsWith(base.path()))
        return false;
    // With a registered path of /app/ and app id wxabc, only the path /app/wxabc/oauth passes;
    // registerApp's trailing-slash rule puts the suffix right after the base path.
    if (link.path().mid(base.path().size()) != appId() + QStringLiteral("/oauth")) {
        log(QStringLiteral("WeChat client: refused a universal link of an unknown kind"));
        return false;
    }
    return deliver(link, delegate);
}

} // namespace platform
