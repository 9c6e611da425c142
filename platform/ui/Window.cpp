#include "platform/ui/Window.h"

#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/ViewController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWidget>
#include <QScreen>

namespace platform {

Window::Window(const QRectF &frame)
    : View(frame)
{
    // A window is hidden until it is made visible.
    setHidden(true);
    setWindowTitle(QCoreApplication::applicationName());
    // Fixed in size (View keeps it so from now on), so the desktop offers no maximising either.
    setFixedSize(frame.size().toSize());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    placeOnScreen();
    setFocusPolicy(Qt::StrongFocus);
    prepareForComposedContent();
    Application::shared()->addWindow(this);
}

Window::~Window()
{
    Application::shared()->removeWindow(this);
}

// Web pages are composed through a Qt Quick widget, and such a widget needs a native window of
// its own kind. Entering a window that was made without one, Qt destroys the person's window
// and makes a new one (which the desktop shows a second later, as another window). A hidden
// quick widget from the start makes the native window of that kind at once, whatever the
// rendering that Qt Quick chooses on this machine, so one window lasts the whole run.
void Window::prepareForComposedContent()
{
    auto *kind = new QQuickWidget(this);
    kind->setObjectName(QStringLiteral("composedContentKind"));
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    kind->hide();
}

void Window::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the window's frame, its title bar included, so all of it lies on the screen.
    const QRect area = screen->availableGeometry();
    move(area.x() + qMax(0, (area.width() - width()) / 2), area.y());
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    setHidden(false);
}

void Window::makeKeyWindow()
{
    Application::shared()->setKeyWindow(this);
}

ViewController *Window::rootViewController() const { return m_root.data(); }

bool Window::isKeyWindow() const { return Application::shared()->keyWindow() == this; }

void Window::setRootViewController(ViewController *controller)
{
    if (controller == m_root)
        return;
    QPointer<ViewController> old = m_root;
    const bool shown = !isHidden();
    if (shown && old)
        old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded() && old->view()->superview() == this)
        old->view()->removeFromSuperview();
    if (old)
        old->setHostWindow(nullptr);
    m_root = controller;
    if (controller) {
        controller->setHostWindow(this);
        View *view = controller->view();
        view->setFrame(bounds());
        insertSubview(view, 0);
        if (shown)
            controller->beginAppearanceTransition(true, false);
    }
    if (shown && old)
        old->endAppearanceTransition();
    if (shown && controller)
        controller->endAppearanceTransition();
    setNeedsLayout();
}

void Window::tapAt(const QPointF &point) { TouchRouter::tapAt(this, point); }

void Window::layoutSubviews()
{
    if (m_root && m_root->isViewLoaded() && m_root->view()->superview() == this)
        m_root->view()->setFrame(bounds());
    View::layoutSubviews();
}

namespace {

const QEvent::Type kFirstFramePainted = QEvent::Type(QEvent::registerEventType());

} // namespace

void Window::firstPaintPassBegun()
{
    // Whichever view paints first (the window itself, or a view that covers it all) begins the
    // pass; the others follow and the pass ends with the frame handed to the screen. An event
    // of high priority posted now is delivered right after that pass, so the first frame is
    // marked once it is whole and shown.
    if (!FirstFrame::isPainted() && !m_firstFrameDue) {
        m_firstFrameDue = true;
        QCoreApplication::postEvent(this, new QEvent(kFirstFramePainted), Qt::HighEventPriority);
    }
}

bool Window::event(QEvent *event)
{
    if (event->type() != kFirstFramePainted)
        return View::event(event);
    // Start-up time is judged by this line (the start-up benchmark waits for it).
    if (!FirstFrame::isPainted()) {
        Log::write(QStringLiteral("first frame painted"));
        FirstFrame::markPainted();
    }
    return true;
}

void Window::hiddenDidChange()
{
    if (!m_root)
        return;
    m_root->beginAppearanceTransition(!isHidden(), false);
    m_root->endAppearanceTransition();
}

} // namespace platform
