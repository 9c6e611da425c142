/*
 * Detects a long press by timing it on the main queue: a left-button press starts a timer, moving
 * too far or releasing cancels it, and a timer that fires emits began with the start point. An
 * event filter on the view and on every widget inside it, including ones added later, feeds the
 * touch methods with positions mapped into the view's coordinates. The filter never consumes an
 * event.
 */
#include "platform/web/LongPressRecognizer.h"

#include <QChildEvent>
#include <QLineF>
#include <QMouseEvent>

namespace platform {

LongPressRecognizer::LongPressRecognizer(QObject *parent)
    : QObject(parent)
{
}

LongPressRecognizer::~LongPressRecognizer()
{
    // Leaves no timer pending once the recognizer is gone.
    cancelPending();
}

void LongPressRecognizer::attach(QWidget *view)
{
    // Attaching the same view again returns early instead of walking its widgets once more.
    if (!view || view == m_view)
        return;
    m_view = view;
    watch(view);
}

void LongPressRecognizer::watch(QObject *object)
{
    // Removing first leaves exactly one filter on the object however often it is watched.
    object->removeEventFilter(this);
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

void LongPressRecognizer::touchBegan(const QPointF &location)
{
    // A new press cancels any running timer before starting its own.
    cancelPending();
    m_start = location;
    m_pending = MainQueue::after(m_minimumPressDuration, this, [this] {
        // Cleared before emitting, so a later move or release has nothing to cancel.
        m_pending = 0;
        emit began(m_start);
    });
}

void LongPressRecognizer::touchMoved(const QPointF &location)
{
    // Moves matter only while the timer runs. Example: with the default 10 points, (0,0) to (6,8)
    // is exactly 10 and keeps the press; (6,9) is about 10.8 and cancels it.
    if (m_pending && QLineF(m_start, location).length() > m_allowableMovement)
        cancelPending();
}

void LongPressRecognizer::touchEnded()
{
    cancelPending();
}

void LongPressRecognizer::cancelPending()
{
    if (m_pending)
        MainQueue::cancel(m_pending);
    m_pending = 0;
}

bool LongPressRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    auto inView = [this, watched](const QPointF &position) {
        auto *widget = static_cast<QWidget *>(watched);
        // The cast holds because only widgets are ever watched; inner widgets' positions are
        // mapped into m_view.
        return widget == m_view ? position : widget->mapTo(m_view.data(), position);
    };
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button starts a press, while any button's release ends it.
        if (mouse->button() == Qt::LeftButton && m_view)
            touchBegan(inView(mouse->position()));
        break;
    }
    case QEvent::MouseMove:
        if (m_view)
            touchMoved(inView(static_cast<QMouseEvent *>(event)->position()));
        break;
    case QEvent::MouseButtonRelease:
        touchEnded();
        break;
    default:
        break;
    }
    // Passing the event on keeps every press and release reaching the view and its page.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
