#pragma once

#include "platform/ui/Window.h"

namespace platform {
class ViewController;
}

// One full-screen window above the normal ones in which a pop-up view (or a controller) slides
// in from the bottom of the screen and out again. Three states: hidden; showing (not hidden,
// sliding in, isVisible() false); visible (not hidden, isVisible() true).
class AlertWindow : public platform::Window
{
    Q_OBJECT
public:
    static AlertWindow *sharedInstance();

    AlertWindow();

    // True from the end of a completed slide-in until the next hide. (Not the widget's
    // visibility: the window is shown, off-screen, while it slides in.)
    bool isVisible() const { return m_visible; }

    // Drops any earlier content and slides the view in. The window does not take ownership:
    // the view is handed back to its owner when the window hides.
    void showWithView(platform::View *view, bool animated);
    void showWithViewController(platform::ViewController *controller, bool animated);
    // Slides out and drops the content; ignored unless visible.
    void hideAnimated(bool animated);

    void showCommonHandleWithContent(QObject *content, bool animated);
    void hideCommonHandle();
    // Puts the window just outside the screen, on the side given by the status-bar orientation.
    void resetFrameForWindowHide();

private:
    static constexpr double kSlideDuration = 0.05;
    bool m_visible = false;
};
