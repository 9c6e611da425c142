#pragma once

#include "platform/ui/TextAttributes.h"

#include <QColor>
#include <QImage>

namespace platform {

// How a navigation bar looks (from system version 15 on, the bar takes its look from these):
// background colour and image, shadow colour and the title's text attributes.
struct NavigationBarAppearance
{
    QColor backgroundColor;   // invalid = the default background
    QImage backgroundImage;
    QColor shadowColor = QColor(0, 0, 0, 77);
    TextAttributes titleTextAttributes;

    void configureWithDefaultBackground()
    {
        backgroundColor = QColor();
        backgroundImage = QImage();
        shadowColor = QColor(0, 0, 0, 77);
    }
    void configureWithOpaqueBackground()
    {
        backgroundColor = QColor(Qt::white);
        backgroundImage = QImage();
        shadowColor = QColor(0, 0, 0, 77);
    }
    void configureWithTransparentBackground()
    {
        backgroundColor = QColor(Qt::transparent);
        backgroundImage = QImage();
        shadowColor = QColor(Qt::transparent);
    }
};

} // namespace platform
