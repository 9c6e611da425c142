#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace platform {

class View;
class Window;

// Routes the mouse (and touch-synthesised mouse) events of every platform window through the
// views' hit test: a press goes to the view that hitTest() answers, so hidden, non-interactive
// and transparent views never take touches and touch margins grow a view's area. Views that
// host Qt input widgets get the real presses and wheels that the hit test gives them, also when
// the widget of an unclipped view reaches over the spot. A touch that moves far enough is
// handed to the nearest scrolling ancestor, unless a view on the way keeps its moving touches;
// a tap ends in the hit view, or in the tap gestures of the nearest ancestor when no control
// lies between.
class TouchRouter : public QObject
{
    Q_OBJECT
public:
    // Installs the router on the application once (done by every view).
    static void ensureInstalled();

    // Synthesised input at a point of the window (window coordinates), through the same Qt
    // event path as real input.
    static void tapAt(Window *window, const QPointF &point);
    static void pressAt(Window *window, const QPointF &point);
    static void moveTo(Window *window, const QPointF &point);
    static void releaseAt(Window *window, const QPointF &point);
    static void wheelAt(Window *window, const QPointF &point, const QPointF &pixelDelta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TouchRouter(QObject *parent);
    bool press(Window *window, QWidget *receiver, const QPointF &windowPoint);
    void move(const QPointF &windowPoint);
    void release(const QPointF &windowPoint);
    static void sendMouse(Window *window, int type, const QPointF &point);

    QPointer<Window> m_window;
    QPointer<View> m_target;
    QPointer<View> m_dragger;
    QPointF m_start;
    QPointF m_last;
    bool m_native = false;
    // A press that the desktop delivered to another widget (a view whose drawing reaches beyond
    // its frame lies over the spot) but that the hit test gives to a view with its own input
    // goes to that view's widget, and so does the rest of the press.
    QPointer<QWidget> m_nativeReceiver;
    bool m_forwarding = false;
    bool forward(QMouseEvent *event, QWidget *from);
    bool m_tracking = false;
};

} // namespace platform
