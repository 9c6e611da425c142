/*
 * Reads the key window's size, or the main screen's, and scales against a 375-point width, with
 * font sizes only scaled down.
 */
#include "app/ui/ScreenScale.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

double keyWindowWidth()
{
    return keyWindowSize().width();
}

QSizeF keyWindowSize()
{
    if (platform::Window *window = platform::Application::shared()->keyWindow())
        return window->bounds().size();
    return platform::Screen::mainScreen().bounds().size();
}

double keyWindowHeight()
{
    return keyWindowSize().height();
}

double screenScale()
{
    // A 414-point window gives about 1.104; a 320-point one about 0.853.
    return keyWindowWidth() / 375.0;
}

double scaledFontSize(double size)
{
    // 17 stays 17 at 414 points but becomes about 14.5 at 320.
    return size * std::min(1.0, screenScale());
}
