/*
 * Turns a messenger address into a MessengerRequest, refusing anything not of the expected form
 * with a reason, and builds the address that answers it. parse and reply share the request's appId
 * and state, so a reply carries back the same state the program sent.
 */
#include "tools/messenger-sim/MessengerRequest.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace messengersim {

namespace {

// Stores the reason only when the caller asked for one, then gives the empty result that parse
// returns.
std::optional<MessengerRequest> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<MessengerRequest> MessengerRequest::parse(const QUrl &address, QString *why)
{
    static const QRegularExpression path(QStringLiteral("^/(wx[0-9a-f]{16})/auth/?$"));
    // The state must be 1 to 128 printable ASCII characters without spaces, so an empty or missing
    // state is refused.
    static const QRegularExpression plain(QStringLiteral("^[\\x21-\\x7e]{1,128}$"));
    if (!address.isValid() || address.scheme() != QLatin1String("weixin") || address.host() != QLatin1String("app"))
        return refuse(why, QStringLiteral("it is no address of the messenger"));
    const QRegularExpressionMatch match = path.match(address.path());
    if (!match.hasMatch())
        return refuse(why, QStringLiteral("it names no app id of the form wx and sixteen hexadecimal digits"));
    const QUrlQuery query(address);
    MessengerRequest request;
    request.appId = match.captured(1);
    request.scope = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    request.state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (request.scope != QLatin1String("snsapi_userinfo") && request.scope != QLatin1String("snsapi_base"))
        return refuse(why, QStringLiteral("it asks for an unknown scope"));
    if (!plain.match(request.state).hasMatch())
        return refuse(why, QStringLiteral("its state is missing or no short printable text"));
    return request;
}

QUrl MessengerRequest::reply(const QString &code) const
{
    QUrl url;
    url.setScheme(appId);
    url.setHost(QStringLiteral("oauth"));
    QUrlQuery query;
    // A decline leaves out the code item but still sends the state.
    if (!code.isEmpty())
        query.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(code)));
    query.addQueryItem(QStringLiteral("state"), QString::fromUtf8(QUrl::toPercentEncoding(state)));
    url.setQuery(query);
    return url;
}

} // namespace messengersim
