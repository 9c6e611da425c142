#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Button;
class ViewController;
}

// The top-most visible controller reached from a controller: what it presents, else the top of
// a navigation stack, else the controller itself.
platform::ViewController *findBestViewController(platform::ViewController *controller);
// findBestViewController() of the key window's root controller (null without one).
platform::ViewController *currentViewController();

// The names of the program's classes that contain "ViewController" (see viewControllerClassList()).
QStringList allVCName();

// Paints the status strip of the key window: a strip of the status area's height laid over the
// top of the window (made on first use and kept on top).
void setStatusBarColor(const QColor &color);

// A 40 x 50 button with the named image; every tap runs the block.
platform::Button *buttonWithImgName(platform::ViewController *controller, const QString &imageName,
                                    const std::function<void()> &actionBlock);
// The image button as the left (right) bar item, its image shifted 20 points toward the edge.
void setLeftItemWithImage(platform::ViewController *controller, const QString &imageName,
                          const std::function<void()> &onTapBlock);
void setRightItemWithImage(platform::ViewController *controller, const QString &imageName,
                           const std::function<void()> &onTapBlock);
// A title item ("title "), done style, black (or the colour) in a system font of 14, 16 or 18
// points for key windows narrower than, as wide as, or wider than 375 points (14 without a key
// window, whose width counts as 0).
void setLeftItemWithTitle(platform::ViewController *controller, const QString &title,
                          const std::function<void()> &onTapBlock);
void setRightItemWithTitle(platform::ViewController *controller, const QString &title,
                           const std::function<void()> &onTapBlock);
void setRightItemWithTitle(platform::ViewController *controller, const QString &title,
                           const QColor &titleColor, const std::function<void()> &onTapBlock);
