/*
 * Keeps a control's enabled, selected and highlighted flags and tracks touches on it. A setter
 * acts only on a real change: it calls stateDidChange for subclasses, emits stateChanged and
 * repaints. A touch runs began, then moved, then ended or cancelled. Began highlights the control,
 * moves keep the highlight only inside the slop area, and an end inside that area sends touch up
 * inside, which runs the added actions and then emits tapped.
 */
#include "platform/ui/Control.h"

#include <QPointer>

namespace platform {

namespace {
// A finger may drift this far outside the control and still count as inside.
constexpr double kTrackingSlop = 70;
} // namespace

Control::Control(const QRectF &frame)
    : View(frame)
{
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
    emit stateChanged();
    update();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
    emit stateChanged();
    update();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
    emit stateChanged();
    update();
}

// Flags are or-ed; for example, a disabled and selected control gives 2 | 4 = 6.
int Control::state() const
{
    int s = Normal;
    if (m_highlighted)
        s |= Highlighted;
    if (!m_enabled)
        s |= Disabled;
    if (m_selected)
        s |= Selected;
    return s;
}

void Control::addAction(std::function<void()> action)
{
    // Empty functions are dropped, so every stored action can be called.
    if (action)
        m_actions.append(std::move(action));
}

void Control::tap()
{
    // Unlike touchesEnded, tap also requires the control to be visible and to accept interaction.
    if (!m_enabled || isHidden() || !isUserInteractionEnabled())
        return;
    sendTouchUpInside();
}

void Control::sendTouchUpInside()
{
    // Actions run over a copy, so an action that adds actions does not change this pass, and the
    // QPointer stops the loop and the signal if an action deletes the control.
    QPointer<Control> self(this);
    const auto actions = m_actions;
    for (const auto &action : actions) {
        if (!self)
            return;
        action();
    }
    if (self)
        emit tapped();
}

bool Control::isInsideForTracking(const QPointF &point) const
{
    // Example: a 44 by 44 touch area accepts points up to 70 beyond each edge, a 184 by 184
    // square.
    return enlargedRect().adjusted(-kTrackingSlop, -kTrackingSlop, kTrackingSlop, kTrackingSlop)
        .contains(point);
}

void Control::touchesBegan(const QPointF &)
{
    if (!m_enabled)
        return;
    setHighlighted(true);
    emit touchDown();
}

void Control::touchesMoved(const QPointF &point)
{
    if (m_enabled)
        setHighlighted(isInsideForTracking(point));
}

void Control::touchesEnded(const QPointF &point)
{
    if (!m_enabled)
        return;
    // The highlight is cleared before the actions run, so they see the control in its normal
    // state.
    setHighlighted(false);
    if (isInsideForTracking(point))
        sendTouchUpInside();
}

void Control::touchesCancelled() { setHighlighted(false); }

} // namespace platform
