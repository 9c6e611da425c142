/*
 * Decides from the key window's bounds alone and checks both sides, so either orientation matches,
 * for example a width of 812 with a height of 375.
 */
#include "app/web/KeyWindowNotch.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

bool keyWindowHasNotch()
{
    const platform::Window *window = platform::Application::shared()->keyWindow();
    const QRectF bounds = window ? window->bounds() : platform::Screen::mainScreen().bounds();
    auto notched = [](double side) { return side == 812 || side == 896; };
    return notched(bounds.width()) || notched(bounds.height());
}
