#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace messengersim {

// One authorisation request as a program sends it to the messenger:
// "weixin://app/<app id>/auth/?scope=..&state=..", and the reply address it is answered on:
// "<app id>://oauth?code=..&state=.." (no code when the person declined).
struct MessengerRequest
{
    QString appId;
    QString scope;
    QString state;

    // The request of the address, or none with the reason in `why`.
    static std::optional<MessengerRequest> parse(const QUrl &address, QString *why = nullptr);
    // The reply carrying the code and the request's own state; an empty code declines.
    QUrl reply(const QString &code) const;
};

} // namespace messengersim
