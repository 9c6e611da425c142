/*
 * Styles the navigation bar once, when the controller is made: white title text on a solid theme
 * colour, an opaque bar, and full-screen presentation.
 */
#include "app/signin/ThemeNavigationController.h"

#include "app/ui/UIImageGMColor.h"
#include "platform/foundation/Configuration.h"
#include "platform/ui/NavigationBar.h"

ThemeNavigationController::ThemeNavigationController(platform::ViewController *rootViewController, QObject *parent)
    : NavigationController(rootViewController, parent)
{
    platform::TextAttributes title;
    title.foregroundColor = Qt::white;
    platform::NavigationBar *bar = navigationBar();
    // From system major version 15 on, the standard and scroll-edge appearances are both set, so
    // the bar looks the same over scrolled content. Earlier versions take a one-colour background
    // image.
    if (platform::Configuration::instance().systemMajorVersion() >= 15) {
        platform::NavigationBarAppearance appearance;
        appearance.titleTextAttributes = title;
        appearance.backgroundColor = themeColor();
        bar->setStandardAppearance(appearance);
        bar->setScrollEdgeAppearance(appearance);
    } else {
        bar->setBackgroundImage(gm_imageWithColor(themeColor()));
        bar->setTitleTextAttributes(title);
    }
    bar->setTranslucent(false);
    setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
}
