#pragma once

// Registration of the application's WeChat identity with the sharing kit and with the WeChat
// client, once at launch. WeChat authorisation requests rely on it.
class QXShareKitTool
{
public:
    static void registerShareKit();
};
