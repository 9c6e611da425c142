/*
 * A single overlay window that slides content in and out. A show first clears any earlier content,
 * mounts the view or controller, and animates the frame from off-screen onto the screen. A hide
 * animates back off-screen and then clears. m_visible turns true only when a slide-in completes,
 * and hideAnimated acts only while it is true.
 */
#include "app/ui/AlertWindow.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

QRectF screenBounds()
{
    return platform::Screen::mainScreen().bounds();
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no other thread to hand off to, so the current thread
    // counts as main.
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

AlertWindow *AlertWindow::sharedInstance()
{
    // A window is a widget, which lives on the main thread: a caller on another thread waits
    // while the main thread answers (and makes the window first when it must).
    if (!onMainThread()) {
        AlertWindow *instance = nullptr;
        // The caller waits until the main thread has run the lambda, so the reference to the local
        // stays valid.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&instance] { instance = sharedInstance(); },
                                  Qt::BlockingQueuedConnection);
        return instance;
    }
    return platform::sharedInstance<AlertWindow>([] { return new AlertWindow; });
}

AlertWindow::AlertWindow()
    : Window(screenBounds())
{
    setWindowLevel(LevelAlert);
    setBackgroundColor(Qt::transparent);
    setHidden(true);
}

void AlertWindow::showWithView(platform::View *view, bool animated)
{
    showCommonHandleWithContent(view, animated);
}

void AlertWindow::showWithViewController(platform::ViewController *controller, bool animated)
{
    showCommonHandleWithContent(controller, animated);
}

void AlertWindow::showCommonHandleWithContent(QObject *content, bool animated)
{
    // Clearing first makes each show replace any earlier content and reset its visible state.
    hideCommonHandle();
    if (!isHidden() || m_visible)
        return;
    setHidden(false);
    // The window moves off-screen before content goes in, so the slide starts from outside the
    // screen.
    resetFrameForWindowHide();
    if (auto *view = qobject_cast<platform::View *>(content))
        addSubview(view);
    else if (auto *controller = qobject_cast<platform::ViewController *>(content))
        setRootViewController(controller);
    makeKeyWindow();

    const QRectF onScreen(QPointF(0, 0), screenBounds().size());
    if (!animated) {
        setFrame(onScreen);
        m_visible = true;
        return;
    }
    // The guard lets the completion skip a window destroyed mid-slide. An interrupted slide leaves
    // m_visible false, so hideAnimated then ignores the window.
    QPointer<AlertWindow> self(this);
    platform::Animation::animate(kSlideDuration, [this, onScreen] { setFrame(onScreen); },
                                 [self](bool finished) {
                                     if (self && finished)
                                         self->m_visible = true;
                                 });
}

void AlertWindow::hideAnimated(bool animated)
{
    if (isHidden() || !m_visible)
        return;
    if (!animated) {
        resetFrameForWindowHide();
        hideCommonHandle();
        return;
    }
    QPointer<AlertWindow> self(this);
    platform::Animation::animate(kSlideDuration, [this] { resetFrameForWindowHide(); },
                                 [self](bool finished) {
                                     if (self && finished)
                                         self->hideCommonHandle();
                                 });
}

void AlertWindow::hideCommonHandle()
{
    // A controller is detached as root; otherwise every subview is removed from the window.
    setHidden(true);
    if (rootViewController()) {
        setRootViewController(nullptr);
    } else {
        for (platform::View *subview : subviews())
            subview->removeFromSuperview();
    }
    const QList<platform::Window *> windows = platform::Application::shared()->windows();
    // Key status goes back to the application's first window, if there is one.
    if (!windows.isEmpty())
        windows.constFirst()->makeKeyWindow();
    m_visible = false;
}

void AlertWindow::resetFrameForWindowHide()
{
    const QSizeF size = screenBounds().size();
    QPointF origin;
    // Example: orientation 1 on a 390 by 844 screen puts the origin at (0, 844), just below the
    // screen. Any value outside 1 to 4 returns without moving the frame.
    switch (platform::Application::shared()->statusBarOrientation()) {
    case 1: origin = QPointF(0, size.height()); break;
    case 2: origin = QPointF(0, -size.height()); break;
    case 3: origin = QPointF(-size.width(), 0); break;
    case 4: origin = QPointF(size.width(), 0); break;
    default: return;
    }
    setFrame(QRectF(origin, size));
}
