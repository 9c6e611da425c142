/*
 * Routes mouse and wheel input for the whole application through one event filter. Left-button
 * presses, moves and releases become touch calls on the view found by the window's hit test. Moves
 * of 10 points or more hand the drag to an ancestor that takes over drags, and short releases can
 * run tap gestures instead. Views that accept native input get real Qt events; if another widget
 * caught them, forward() re-sends them to the widget under the point. Press, move and release
 * share m_target, m_tracking, m_native and m_dragger, so they are meant to arrive in that order.
 * The static helpers synthesize these events for tests.
 */
#include "platform/ui/TouchRouter.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace platform {

namespace {

// Travel is the larger of the x and y distances, so a move of (6, 8) still counts as a tap.
constexpr double kDragThreshold = 10.0;

TouchRouter *g_router = nullptr;

Window *windowOf(QWidget *widget)
{
    return widget ? qobject_cast<Window *>(widget->window()) : nullptr;
}

QWidget *deepestWidgetAt(Window *window, const QPointF &point)
{
    // childAt returns null over the window's own area, and then the window itself receives the
    // event.
    QWidget *child = window->childAt(point.toPoint());
    return child ? child : window;
}

// The widget of a view with its own input that lies at a point of the window.
QWidget *nativeWidgetAt(View *view, Window *window, const QPointF &point)
{
    // The window point is mapped into the view so that an inner widget, such as a line edit, is
    // found.
    QWidget *inside = view->childAt(view->mapFrom(window, point.toPoint()));
    return inside ? inside : view;
}

} // namespace

TouchRouter::TouchRouter(QObject *parent)
    : QObject(parent)
{
}

void TouchRouter::ensureInstalled()
{
    // Returns early once installed or when no QApplication exists, so repeated calls install only
    // one filter.
    if (g_router || !qApp)
        return;
    g_router = new TouchRouter(qApp);
    qApp->installEventFilter(g_router);
}

bool TouchRouter::eventFilter(QObject *watched, QEvent *event)
{
    // Events re-sent by forward() pass untouched instead of being routed a second time.
    if (m_forwarding)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
        && type != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    Window *window = windowOf(widget);
    // Widgets outside a Window keep plain Qt handling.
    if (!window)
        return false;

    if (type == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF point = widget->mapTo(window, wheel->position());
        View *hit = window->hitTest(point);
        if (hit && hit->acceptsNativeInput()) {
            // The widget Qt picked is the hit view or lies inside it, so normal delivery already
            // reaches the right place.
            if (hit == widget || hit->isAncestorOf(widget))
                return false;
            // A wider widget lies over the spot: the wheel goes where the hit test says, as a
            // press does. What that widget leaves goes up its parents through this filter again.
            QWidget *to = nativeWidgetAt(hit, window, point);
            const QPointF global = wheel->globalPosition();
            QWheelEvent copy(to->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(to, &copy);
            return true;
        }
        QPointF delta = wheel->pixelDelta();
        // Angle delta is in eighths of a degree, and each degree scrolls 3 points: a 120-unit
        // notch gives 45 points.
        if (delta.isNull())
            delta = QPointF(wheel->angleDelta()) / 8.0 * 3.0;
        for (View *v = hit; v; v = v->superview()) {
            // The delta is negated, then offered to each view from the hit upward until one
            // consumes it. The wheel is swallowed either way.
            if (v->scrollWheel(-delta))
                break;
        }
        return true;
    }

    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF point = widget->mapTo(window, mouse->position());
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Non-left presses are swallowed.
        if (mouse->button() != Qt::LeftButton)
            return true;
        // press() returns false only for native input. Qt then delivers the press, or it is
        // forwarded when another widget caught it.
        if (press(window, widget, point))
            return true;
        if (m_nativeReceiver && widget != m_nativeReceiver)
            return forward(mouse, widget);
        return false;
    case QEvent::MouseMove:
        if (m_native && m_nativeReceiver && widget != m_nativeReceiver)
            return forward(mouse, widget);
        // During a native press, moves go to Qt. With nothing tracked, hover moves with no button
        // pass, but moves with a button held are swallowed.
        if (m_native || !m_tracking)
            return m_native ? false : !(mouse->buttons() == Qt::NoButton);
        move(point);
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton)
            return true;
        // A native release ends the native press, forwarding the release if the receiver differs
        // from the widget that caught it.
        if (m_native) {
            m_native = false;
            if (m_nativeReceiver && widget != m_nativeReceiver) {
                forward(mouse, widget);
                m_nativeReceiver = nullptr;
                return true;
            }
            m_nativeReceiver = nullptr;
            return false;
        }
        if (m_tracking)
            release(point);
        return true;
    default:
        return false;
    }
}

bool TouchRouter::press(Window *window, QWidget *receiver, const QPointF &windowPoint)
{
    // A new press while a touch is still tracked cancels the old touch first.
    if (m_tracking && m_target)
        m_target->touchesCancelled();
    m_tracking = false;
    m_native = false;
    m_window = window;
    m_dragger = nullptr;
    m_nativeReceiver = nullptr;
    View *hit = window->hitTest(windowPoint);
    if (hit && hit->acceptsNativeInput()) {
        m_native = true;
        if (hit == receiver || hit->isAncestorOf(receiver))
            return false;
        m_nativeReceiver = nativeWidgetAt(hit, window, windowPoint);
        return false; // the caller forwards the press
    }
    m_target = hit;
    m_start = m_last = windowPoint;
    // A press on no view is swallowed without tracking, so the later moves and release are
    // swallowed too.
    if (!hit)
        return true;
    m_tracking = true;
    hit->touchesBegan(hit->convertPointFromView(windowPoint, nullptr));
    return true;
}

bool TouchRouter::forward(QMouseEvent *event, QWidget *from)
{
    QWidget *to = m_nativeReceiver;
    // The position goes through global coordinates so it lands in the receiver's own frame.
    const QPointF global = from->mapToGlobal(event->position());
    QMouseEvent copy(event->type(), to->mapFromGlobal(global), event->scenePosition(), global, event->button(),
                     event->buttons(), event->modifiers());
    // The flag is set only for the send, so the filter ignores just this copy.
    m_forwarding = true;
    QCoreApplication::sendEvent(to, &copy);
    m_forwarding = false;
    return true;
}

void TouchRouter::move(const QPointF &windowPoint)
{
    const QPointF delta = windowPoint - m_last;
    // m_last moves with every event, so a dragger receives step deltas.
    m_last = windowPoint;
    if (m_dragger) {
        m_dragger->dragBy(delta);
        return;
    }
    if (!m_target)
        return;
    const QPointF travel = windowPoint - m_start;
    // The walk up the superviews stops at a view that keeps moving touches. Otherwise the first
    // view that takes over drags cancels the target's touch and gets the full travel since the
    // press: reaching (0, 12) gives dragBy(0, 12), and later moves give only steps.
    if (qMax(qAbs(travel.x()), qAbs(travel.y())) >= kDragThreshold) {
        for (View *v = m_target; v; v = v->superview()) {
            if (v->keepsMovingTouches())
                break;
            if (v->takesOverDrag()) {
                m_dragger = v;
                m_target->touchesCancelled();
                m_dragger->dragBy(travel);
                return;
            }
        }
    }
    m_target->touchesMoved(m_target->convertPointFromView(windowPoint, nullptr));
}

void TouchRouter::release(const QPointF &windowPoint)
{
    m_tracking = false;
    if (m_dragger) {
        QPointer<View> dragger = m_dragger;
        // Router state is cleared before dragEnded runs, so the call finds no drag still in
        // progress.
        m_dragger = nullptr;
        m_target = nullptr;
        dragger->dragEnded(QPointF());
        return;
    }
    QPointer<View> target = m_target;
    m_target = nullptr;
    // The QPointer is null if the target was deleted since the press.
    if (!target)
        return;
    const QPointF travel = windowPoint - m_start;
    const bool isTap = qMax(qAbs(travel.x()), qAbs(travel.y())) < kDragThreshold;
    // A control takes its own taps; otherwise the nearest tap gesture up the chain wins.
    View *gestureView = nullptr;
    if (isTap) {
        for (View *v = target; v; v = v->superview()) {
            if (v->hasTapGestures()) {
                gestureView = v;
                break;
            }
            // A view that handles touches itself ends the search, so its own touchesEnded runs
            // instead of an ancestor's gesture.
            if (v->handlesTouches())
                break;
        }
    }
    if (gestureView) {
        // The target's touch is cancelled before the gestures run.
        target->touchesCancelled();
        gestureView->runTapGestures();
        return;
    }
    target->touchesEnded(target->convertPointFromView(windowPoint, nullptr));
}

void TouchRouter::sendMouse(Window *window, int type, const QPointF &point)
{
    ensureInstalled();
    // Like a real click, the event goes to the deepest widget under the point and then passes
    // through the application filter.
    QWidget *receiver = deepestWidgetAt(window, point);
    const QPointF local = receiver->mapFrom(window, point);
    const QPointF global = window->mapToGlobal(point);
    const auto eventType = QEvent::Type(type);
    // A move carries no button but has the left button held. A release names the left button with
    // none held.
    const Qt::MouseButton button = eventType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        eventType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(eventType, local, point, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

void TouchRouter::tapAt(Window *window, const QPointF &point)
{
    // Press and release at the same point give zero travel, so this always counts as a tap.
    pressAt(window, point);
    releaseAt(window, point);
}

void TouchRouter::pressAt(Window *window, const QPointF &point)
{
    sendMouse(window, QEvent::MouseButtonPress, point);
}

void TouchRouter::moveTo(Window *window, const QPointF &point)
{
    sendMouse(window, QEvent::MouseMove, point);
}

void TouchRouter::releaseAt(Window *window, const QPointF &point)
{
    sendMouse(window, QEvent::MouseButtonRelease, point);
}

void TouchRouter::wheelAt(Window *window, const QPointF &point, const QPointF &pixelDelta)
{
    ensureInstalled();
    QWidget *receiver = deepestWidgetAt(window, point);
    // The angle delta is the pixel delta times 8/3, the inverse of the wheel conversion above:
    // pixel (0, 45) gives angle (0, 120).
    QWheelEvent event(receiver->mapFrom(window, point), window->mapToGlobal(point),
                      pixelDelta.toPoint(), (pixelDelta * 8.0 / 3.0).toPoint(), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace platform
