/*
 * Finds the view under a point and passes touches up the view tree. hitTest() rejects hidden,
 * non-interactive or nearly transparent views and points outside the touch rect. It then asks
 * subviews from the topmost down, each in its own coordinates. The base touch methods forward each
 * event to the superview in that view's coordinates.
 */
#include "platform/ui/View.h"

#include <QPointer>

namespace platform {

// ---- touches ----

View *View::hitTest(const QPointF &point)
{
    // Alpha under 0.01 counts as invisible for touches.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01)
        return nullptr;
    if (!pointInside(point))
        return nullptr;
    const QList<View *> stacked = stackedSubviews();
    // Reverse stacking order, so the view drawn on top gets the first chance.
    for (auto it = stacked.crbegin(); it != stacked.crend(); ++it) {
        View *child = *it;
        if (View *hit = child->hitTest(child->fromSuperview(point)))
            return hit;
    }
    return this;
}

bool View::pointInside(const QPointF &point) const
{
    if (m_hidden || !m_userInteractionEnabled)
        return false;
    const QRectF r = enlargedRect();
    // The rect is half-open: a point on the right or bottom edge lies outside.
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top()
        && point.y() < r.bottom();
}

void View::setTouchMargins(double top, double right, double bottom, double left)
{
    // Kept in single precision, as the margins always were.
    m_touchMargins = {double(float(top)), double(float(left)), double(float(bottom)),
                      double(float(right))};
    m_hasTouchMargins = true;
}

QRectF View::enlargedRect() const
{
    const QRectF b = bounds();
    if (!m_hasTouchMargins)
        return b;
    const EdgeInsets &m = m_touchMargins;
    // Margins enlarge only the touch rect: 44x44 bounds with 10 on each side accept touches over
    // 64x64.
    return QRectF(b.x() - m.left, b.y() - m.top, b.width() + m.left + m.right,
                  b.height() + m.top + m.bottom);
}

void View::touchesBegan(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesBegan(toSuperview(point));
}

void View::touchesMoved(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesMoved(toSuperview(point));
}

void View::touchesEnded(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesEnded(toSuperview(point));
}

void View::touchesCancelled()
{
    if (m_superview)
        m_superview->touchesCancelled();
}

void View::addTapGesture(std::function<void()> handler)
{
    if (handler)
        m_tapHandlers.append(std::move(handler));
}

void View::runTapGestures()
{
    QPointer<View> self(this);
    // The handlers are copied and the view is guarded, so a handler that adds gestures or deletes
    // the view does not disturb the loop.
    const auto handlers = m_tapHandlers;
    for (const auto &handler : handlers) {
        if (!self)
            return;
        handler();
    }
}

} // namespace platform
