#pragma once

#include <QString>

namespace platform {

// An authorisation request to the messenger: the scopes asked for and a state text that the
// answer carries back unchanged.
struct WeChatAuthRequest
{
    QString scope;
    QString state;
};

} // namespace platform
