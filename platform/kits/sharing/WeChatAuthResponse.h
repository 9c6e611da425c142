#pragma once

#include <QString>

namespace platform {

// The messenger's answer to an authorisation request.
struct WeChatAuthResponse
{
    enum ErrorCode {
        Success = 0,
        UserCancel = -2, // cancelled or refused: no code came back
    };

    int errCode = Success;
    QString code;  // the authorisation code; empty unless errCode is Success
    QString state; // the state text the request carried
};

} // namespace platform
