#pragma once

// Registration of the WeChat platform with the sharing kit and the WeChat client.
class QXShareKitTool
{
public:
    static void registerShareKit();
};
