#pragma once

#include "platform/ui/NavigationController.h"

// The navigation controller the sign-in screen presents its school list and binding screen in:
// white titles on the theme green, bar not translucent, shown full screen.
class ThemeNavigationController : public platform::NavigationController
{
    Q_OBJECT
public:
    explicit ThemeNavigationController(platform::ViewController *rootViewController, QObject *parent = nullptr);

    static QColor themeColor() { return QColor(61, 209, 135); }
};
