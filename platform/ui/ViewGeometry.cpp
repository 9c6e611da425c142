/*
 * Handles a view's geometry, constraint layout and coordinate conversion. The frame and transform
 * setters store the model value and either hand the change to Animation or apply it at once as
 * shown. Layout is deferred: setNeedsLayout() posts one queued pass, which climbs to the highest
 * superview still needing layout and runs layoutIfNeeded() down the tree. Point conversion climbs
 * to the root with toSuperview() and descends with fromSuperview().
 */
#include "platform/ui/View.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

// ---- geometry ----

void View::setFrame(const QRectF &frame)
{
    // Both the model and the shown frame must match to skip, because during an animation the shown
    // frame differs and a new frame must still be applied.
    if (frame == m_frame && m_shownFrame == frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    const QRectF before = m_shownFrame;
    m_frame = frame;
    if (!Animation::recordChange(this, Property::Frame, before, frame))
        applyShown(Property::Frame, frame);
    // Only a change of size lays out subviews; a pure move leaves their positions relative to this
    // view unchanged.
    if (resized) {
        setNeedsLayout();
        boundsDidChange();
    }
    // Siblings may be placed relative to this view.
    if (m_superview && !m_superview->m_resolvingConstraints && m_superview->hasConstrainedSubviews())
        m_superview->setNeedsLayout();
}

bool View::hasConstrainedSubviews() const
{
    for (const View *child : m_subviews) {
        if (child->m_constraints && !child->m_constraints->isEmpty())
            return true;
    }
    return false;
}

void View::setBounds(const QRectF &bounds)
{
    // A size change keeps the centre: a 100x100 frame at (0,0) given 60x40 bounds becomes
    // (20,30,60,40).
    const QPointF centre = center();
    const bool moved = bounds.topLeft() != m_boundsOrigin;
    m_boundsOrigin = bounds.topLeft();
    if (bounds.size() != m_frame.size()) {
        QRectF frame(QPointF(), bounds.size());
        frame.moveCenter(centre);
        setFrame(frame);
    }
    // Subviews' widget positions subtract this view's bounds origin, so moving that origin
    // re-syncs them.
    if (moved) {
        syncChildGeometries();
        update();
    }
}

void View::setCenter(const QPointF &center)
{
    QRectF frame = m_frame;
    frame.moveCenter(center);
    setFrame(frame);
}

void View::setTransform(const QTransform &transform)
{
    const QTransform before = m_shownTransform;
    m_transform = transform;
    if (!Animation::recordChange(this, Property::Transform, before, transform))
        applyShown(Property::Transform, transform);
}

// ---- layout ----

void View::layoutSubviews()
{
    if (!hasConstrainedSubviews())
        return;
    // While set, setFrame() calls on subviews made during resolution do not mark this view again,
    // so layout does not loop.
    m_resolvingConstraints = true;
    LayoutConstraints::resolveSubviews(this);
    m_resolvingConstraints = false;
}

void View::makeConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    ConstraintMaker maker(this);
    block(maker);
    // add() keeps existing constraints; remakeConstraints() clears them first, and
    // updateConstraints() passes the specs to update() instead.
    layoutConstraints(true)->add(maker.specs());
    if (m_superview)
        m_superview->setNeedsLayout();
}

void View::remakeConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    layoutConstraints(true)->clear();
    makeConstraints(block);
}

void View::updateConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    ConstraintMaker maker(this);
    block(maker);
    layoutConstraints(true)->update(maker.specs());
    if (m_superview)
        m_superview->setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const
{
    const Screen screen = Screen::mainScreen();
    const QRectF inWindow = convertRectToView(bounds(), nullptr);
    const double windowHeight = window() ? window()->bounds().height() : screen.bounds().height();
    EdgeInsets insets;
    // Safe top 44 with the view at window y 20 gives a top inset of 24; a view that starts below
    // 44 gets 0.
    insets.top = qMax(0.0, screen.safeAreaTop() - inWindow.top());
    // Window height 812 with safe bottom 34 and a view bottom at 800 gives 22.
    insets.bottom = qMax(0.0, inWindow.bottom() - (windowHeight - screen.safeAreaBottom()));
    insets.top = qMin(insets.top, bounds().height());
    insets.bottom = qMin(insets.bottom, bounds().height());
    return insets;
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    scheduleLayout();
}

void View::scheduleLayout()
{
    // Many changes within one turn of the event loop lead to a single queued pass.
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_layoutScheduled = false;
        // Lay out from the top so that a superview sizes its subviews before they lay out.
        View *top = this;
        // If this view and its parent need layout but the grandparent does not, the pass starts at
        // the parent.
        while (top->m_superview && top->m_superview->m_needsLayout)
            top = top->m_superview;
        top->layoutIfNeeded();
    }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before layoutSubviews(), so a setNeedsLayout() made during it marks the view
        // again for a later pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // A copy, so subviews added or removed during layout do not disturb the loop.
    const QList<View *> children = m_subviews;
    for (View *child : children)
        child->layoutIfNeeded();
}

QSizeF View::sizeThatFits(const QSizeF &) const { return m_frame.size(); }

QSizeF View::intrinsicContentSize() const { return QSizeF(-1, -1); }

void View::sizeToFit()
{
    const QSizeF size = sizeThatFits(m_frame.size());
    setFrame(QRectF(m_frame.topLeft(), size));
}

LayoutConstraints *View::layoutConstraints(bool create)
{
    // Created only when asked for; with create false, a view without constraints gets null.
    if (!m_constraints && create)
        m_constraints = std::make_unique<LayoutConstraints>(this);
    return m_constraints.get();
}

// ---- coordinates ----

QPointF View::toSuperview(const QPointF &point) const
{
    // Frame (10,20,100,50), bounds origin (0,5) and no transform: (0,5) maps to (10,20). A
    // transform turns about the frame's centre.
    QPointF p = point - m_boundsOrigin;
    if (!m_transform.isIdentity()) {
        const QPointF c(m_frame.width() / 2, m_frame.height() / 2);
        p = m_transform.map(p - c) + c;
    }
    return p + m_frame.topLeft();
}

QPointF View::fromSuperview(const QPointF &point) const
{
    QPointF p = point - m_frame.topLeft();
    if (!m_transform.isIdentity()) {
        const QPointF c(m_frame.width() / 2, m_frame.height() / 2);
        // Undoes toSuperview() in reverse order: frame offset, then inverse transform, then bounds
        // origin.
        p = m_transform.inverted().map(p - c) + c;
    }
    return p + m_boundsOrigin;
}

QPointF View::convertPointToView(const QPointF &point, const View *view) const
{
    QPointF p = point;
    const View *v = this;
    for (; v->m_superview; v = v->m_superview)
        p = v->toSuperview(p);
    // p is now in the root's bounds coordinates.
    if (!view)
        return p;
    // Roots of different windows are related through their frames, taken as positions on the
    // screen.
    if (view->rootView() != v) {
        // Different windows: go through screen coordinates (the roots' frames).
        p = p - v->m_boundsOrigin + v->m_frame.topLeft();
        const View *other = view->rootView();
        p = p - other->m_frame.topLeft() + other->m_boundsOrigin;
    }
    // Descends from the target's root into the target's own bounds coordinates.
    return view->convertPointFromView(p, nullptr);
}

QPointF View::convertPointFromView(const QPointF &point, const View *view) const
{
    if (view)
        return view->convertPointToView(point, this);
    QList<const View *> chain;
    // Built root-side first, so fromSuperview() runs from the topmost ancestor's child down to
    // this view.
    for (const View *v = this; v->m_superview; v = v->m_superview)
        chain.prepend(v);
    QPointF p = point;
    for (const View *v : std::as_const(chain))
        p = v->fromSuperview(p);
    return p;
}

QRectF View::convertRectToView(const QRectF &rect, const View *view) const
{
    const QPointF a = convertPointToView(rect.topLeft(), view);
    const QPointF b = convertPointToView(rect.bottomRight(), view);
    return QRectF(a, b).normalized();
}

QRectF View::convertRectFromView(const QRectF &rect, const View *view) const
{
    const QPointF a = convertPointFromView(rect.topLeft(), view);
    const QPointF b = convertPointFromView(rect.bottomRight(), view);
    return QRectF(a, b).normalized();
}

} // namespace platform
