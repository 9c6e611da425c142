/*
 * Sizes of the key window, or of the main screen when no window is key, and a scale factor that
 * divides that width by 375; a 750-wide window gives 2.0.
 */
#include "app/signin/ScreenScale.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

double keyWindowWidth()
{
    if (platform::Window *window = platform::Application::shared()->keyWindow())
        return window->bounds().width();
    return platform::Screen::mainScreen().bounds().width();
}

double keyWindowHeight()
{
    if (platform::Window *window = platform::Application::shared()->keyWindow())
        return window->bounds().height();
    return platform::Screen::mainScreen().bounds().height();
}

double screenScale()
{
    return keyWindowWidth() / 375.0;
}
