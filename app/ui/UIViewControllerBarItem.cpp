/*
 * Helpers for screens: they find the visible controller under the key window, paint a status strip
 * over the window's top, and put image or title buttons into a controller's navigation item. Each
 * bar-item setter builds a new item through the anonymous-namespace makers (titleItem for text,
 * imageItem over buttonWithImgName for images) and hands it to the navigation item, replacing
 * whatever item that side held. Title sizes are read from the key window's width when the item is
 * made, so a later change of width leaves existing items as they are.
 */
#include "app/ui/UIViewControllerBarItem.h"

#include "app/ui/ViewControllerClassList.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using platform::BarButtonItem;
using platform::Button;
using platform::EdgeInsets;
using platform::ViewController;

namespace {

// The strip's view is found again in the window by this name.
const char *const kStatusStripName = "statusBarBackground";

double keyWindowWidth()
{
    platform::Window *window = platform::Application::shared()->keyWindow();
    return window ? window->frame().width() : 0;
}

double titleFontSize()
{
    const double width = keyWindowWidth();
    if (width < 375)
        return 14;
    // Exact comparison on the width: 320 gives 14, exactly 375 gives 16, and 376 or 414 give 18.
    return width == 375 ? 16 : 18;
}

BarButtonItem *titleItem(const QString &title, const QColor &color, const std::function<void()> &onTap)
{
    auto *item = new BarButtonItem(title + QLatin1Char(' '), BarButtonItem::Style::Done);
    platform::TextAttributes attributes;
    attributes.foregroundColor = color;
    attributes.font = platform::Font::systemFont(titleFontSize());
    // The same attributes go to the normal and highlighted states, so the title keeps its colour
    // and size while pressed.
    item->setTitleTextAttributes(attributes, BarButtonItem::Normal);
    item->setTitleTextAttributes(attributes, BarButtonItem::Highlighted);
    item->setAction(onTap);
    return item;
}

BarButtonItem *imageItem(ViewController *controller, const QString &imageName,
                         const std::function<void()> &onTap, const EdgeInsets &imageInsets)
{
    // The insets move only the image inside the button; the button itself keeps its 40 x 50 frame.
    Button *button = buttonWithImgName(controller, imageName, onTap);
    button->setImageEdgeInsets(imageInsets);
    return new BarButtonItem(button);
}

} // namespace

ViewController *findBestViewController(ViewController *controller)
{
    // A null start answers null, which is what currentViewController() passes on for a window
    // without a root controller.
    if (!controller)
        return nullptr;
    // Presented controllers are followed before anything else, so a controller shown over a
    // navigation stack wins over the stack's top.
    if (ViewController *presented = controller->presentedViewController())
        return findBestViewController(presented);
    if (auto *navigation = qobject_cast<platform::NavigationController *>(controller)) {
        ViewController *top = navigation->topViewController();
        // The top of the stack is searched again because it may itself present or be a navigation
        // controller; an empty stack answers the navigation controller itself.
        return top ? findBestViewController(top) : navigation;
    }
    return controller;
}

ViewController *currentViewController()
{
    platform::Window *window = platform::Application::shared()->keyWindow();
    return window ? findBestViewController(window->rootViewController()) : nullptr;
}

QStringList allVCName()
{
    return viewControllerClassList();
}

void setStatusBarColor(const QColor &color)
{
    platform::Window *window = platform::Application::shared()->keyWindow();
    if (!window)
        return;
    platform::View *strip = nullptr;
    // The loop does not stop at a match, so if several subviews carry the name, the last one in
    // the list is used.
    for (platform::View *subview : window->subviews()) {
        if (subview->objectName() == QLatin1String(kStatusStripName))
            strip = subview;
    }
    // The strip is made only when none is found, so repeated colour changes reuse one view instead
    // of stacking new ones.
    if (!strip) {
        strip = new platform::View;
        strip->setObjectName(QLatin1String(kStatusStripName));
        // With interaction off the strip takes no touches, which then reach the views beneath it.
        strip->setUserInteractionEnabled(false);
    }
    const double height = platform::Screen::mainScreen().statusBarHeight();
    // The frame is set again on every call, so the strip follows the window's current width and
    // the screen's current status height.
    strip->setFrame(QRectF(0, 0, window->frame().width(), height));
    strip->setBackgroundColor(color);
    window->addSubview(strip);
}

Button *buttonWithImgName(ViewController *controller, const QString &imageName,
                          const std::function<void()> &actionBlock)
{
    Q_UNUSED(controller);
    auto *button = new Button(Button::Type::Custom, QRectF(0, 0, 40, 50));
    button->setImage(platform::Image::named(imageName), platform::Control::Normal);
    // An empty function adds no action, and the button then does nothing when tapped.
    if (actionBlock)
        button->addAction(actionBlock);
    return button;
}

void setLeftItemWithImage(ViewController *controller, const QString &imageName,
                          const std::function<void()> &onTapBlock)
{
    // A new item and button are made on each call; the previous left item is replaced, not reused.
    controller->navigationItem()->setLeftBarButtonItem(
        imageItem(controller, imageName, onTapBlock, EdgeInsets{0, -20, 0, 0}));
}

void setRightItemWithImage(ViewController *controller, const QString &imageName,
                           const std::function<void()> &onTapBlock)
{
    controller->navigationItem()->setRightBarButtonItem(
        imageItem(controller, imageName, onTapBlock, EdgeInsets{0, 0, 0, -20}));
}

void setLeftItemWithTitle(ViewController *controller, const QString &title,
                          const std::function<void()> &onTapBlock)
{
    controller->navigationItem()->setLeftBarButtonItem(titleItem(title, Qt::black, onTapBlock));
}

void setRightItemWithTitle(ViewController *controller, const QString &title,
                           const std::function<void()> &onTapBlock)
{
    // Forwards with black, so both right-title setters share one path through titleItem.
    setRightItemWithTitle(controller, title, Qt::black, onTapBlock);
}

void setRightItemWithTitle(ViewController *controller, const QString &title, const QColor &titleColor,
                           const std::function<void()> &onTapBlock)
{
    controller->navigationItem()->setRightBarButtonItem(titleItem(title, titleColor, onTapBlock));
}
