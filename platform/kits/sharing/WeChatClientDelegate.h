#pragma once

#include "platform/kits/sharing/WeChatAuthResponse.h"

namespace platform {

// Hears the messenger's answers handed back to the program.
class WeChatClientDelegate
{
public:
    virtual ~WeChatClientDelegate() = default;
    virtual void onResp(const WeChatAuthResponse &response) = 0;
};

} // namespace platform
