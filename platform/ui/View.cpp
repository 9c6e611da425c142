/*
 * Implements the view hierarchy: construction, tint lookup, tag search, and the subview list that
 * each view keeps alongside the Qt parent chain. insertSubview() is the single path for adding and
 * reordering. It detaches the view from any old superview and attaches it here, which reparents
 * the widget and syncs its geometry, opacity and visibility. It then announces window and
 * superview moves, restacks the widgets to match the drawing order, and asks for layout.
 * removeFromSuperview() reverses this through detach(). m_superview and m_subviews must agree with
 * each other, and the destructor and detach() keep them that way.
 */
#include "platform/ui/View.h"

#include "platform/ui/Animation.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/Window.h"

#include <QApplication>

namespace platform {

View::View(const QRectF &frame)
    : QWidget(nullptr)
    , m_frame(frame)
    , m_shownFrame(frame)
{
    // The translucent, system-background-free widget shows only what paintEvent paints. NoFocus
    // keeps plain views out of keyboard focus.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    TouchRouter::ensureInstalled();
    // Runs last so the widget takes the initial frame; the model frame and the shown frame both
    // start as that frame.
    syncGeometry();
}

View::~View()
{
    Animation::forget(this);
    // The widget tree deletes the children; keep our bookkeeping free of dangling pointers.
    for (View *child : std::as_const(m_subviews))
        child->m_superview = nullptr;
    m_subviews.clear();
    // m_superview is a QPointer, so it is already null when the superview was destroyed first.
    if (m_superview)
        m_superview->m_subviews.removeAll(this);
}

QColor View::tintColor() const
{
    // Walks up from this view, and the first valid tint wins. A tint set on a container therefore
    // colours every descendant that sets none. With no tint in the chain, the fixed default colour
    // below applies.
    for (const View *v = this; v; v = v->m_superview) {
        if (v->m_tintColor.isValid())
            return v->m_tintColor;
    }
    return QColor(0, 122, 255);
}

void View::setTintColor(const QColor &color)
{
    m_tintColor = color;
    // Only this view repaints here; descendants that inherit the tint are not updated by this
    // call.
    update();
}

View *View::viewWithTag(qint64 tag)
{
    // Pre-order depth-first search, so the view itself is checked before its children. The default
    // tag is 0, so searching for 0 returns the first untagged view reached.
    if (m_tag == tag)
        return this;
    for (View *child : std::as_const(m_subviews)) {
        if (View *found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// ---- hierarchy ----

void View::addSubview(View *view)
{
    insertSubview(view, m_subviews.size());
}

void View::insertSubview(View *view, int index)
{
    // Refuses null, this view, and any ancestor of this view, since isDescendantOfView() walks
    // this view's superview chain; an ancestor would create a cycle.
    if (!view || view == this || isDescendantOfView(view))
        return;
    // Reordering within the same superview: the view is removed first, so the index counts among
    // the remaining subviews and is clamped. Example: [A,B,C] with A moved to index 3 becomes
    // [B,C] with the index clamped to 2, giving [B,C,A].
    if (view->m_superview == this) {
        m_subviews.removeAll(view);
        index = qBound(0, index, int(m_subviews.size()));
        m_subviews.insert(index, view);
    } else {
        // Compared before detaching; only a real window change sends didMoveToWindow down the
        // moved subtree.
        const bool windowChanges = view->window() != window();
        if (view->m_superview)
            view->detach();
        view->attach(this, index);
        if (windowChanges)
            view->notifyMovedToWindow();
        emit view->didMoveToSuperview();
    }
    // Runs on every insert, so the Qt widget order follows stackedSubviews() even after a plain
    // reorder.
    restack();
    subviewsDidChange();
    setNeedsLayout();
}

QList<View *> View::stackedSubviews() const
{
    QList<View *> stacked = m_subviews;
    // stable_sort keeps subview order among equal z positions, so with every z at 0 the drawing
    // order is the subview order.
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const View *a, const View *b) { return a->m_zPosition < b->m_zPosition; });
    return stacked;
}

// The widget order follows the drawing order.
void View::restack()
{
    // Raising from bottom-most to top-most leaves the last one on top; the border overlay is
    // raised after all of them.
    for (View *child : stackedSubviews())
        child->raise();
    if (m_borderOverlay)
        m_borderOverlay->raise();
}

void View::insertSubviewAbove(View *view, View *sibling)
{
    const int at = m_subviews.indexOf(sibling);
    // An unknown sibling (index -1) puts the view on top.
    insertSubview(view, at < 0 ? m_subviews.size() : at + 1);
}

void View::insertSubviewBelow(View *view, View *sibling)
{
    const int at = m_subviews.indexOf(sibling);
    // An unknown sibling puts the view at the back.
    insertSubview(view, at < 0 ? 0 : at);
}

void View::bringSubviewToFront(View *view)
{
    if (view && view->m_superview == this)
        insertSubview(view, m_subviews.size());
}

void View::sendSubviewToBack(View *view)
{
    if (view && view->m_superview == this)
        insertSubview(view, 0);
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    View *old = m_superview;
    // Taken before detach(), because afterwards the view is its own root and window() answers
    // null.
    const bool hadWindow = window() != nullptr;
    detach();
    // The old superview's widget may have grown to show this subview beyond its bounds, so its
    // overflow is recomputed.
    old->updateOverflow();
    old->subviewsDidChange();
    old->setNeedsLayout();
    if (hadWindow)
        notifyMovedToWindow();
    emit didMoveToSuperview();
}

void View::attach(View *superview, int index)
{
    m_superview = superview;
    // The widget is reparented before the geometry sync, so its position is relative to the new
    // parent. Qt hides a reparented widget, so visibility is restored from m_hidden at the end.
    index = qBound(0, index, int(superview->m_subviews.size()));
    superview->m_subviews.insert(index, this);
    setParent(superview);
    syncGeometry();
    syncOpaqueTree();
    QWidget::setVisible(!m_hidden);
}

void View::detach()
{
    if (!m_superview)
        return;
    m_superview->m_subviews.removeAll(this);
    m_superview = nullptr;
    // Only the widget is hidden; m_hidden keeps the view's own flag for the next attach().
    QWidget::setVisible(false);
    setParent(nullptr);
}

void View::notifyMovedToWindow()
{
    emit didMoveToWindow();
    for (View *child : std::as_const(m_subviews))
        child->notifyMovedToWindow();
}

// A view counts as its own descendant.
bool View::isDescendantOfView(const View *view) const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

Window *View::window() const
{
    const View *root = rootView();
    // The root is a Window only while the hierarchy lies in one; a detached subtree's root is a
    // plain View, so the cast gives null.
    return qobject_cast<Window *>(const_cast<View *>(root));
}

const View *View::rootView() const
{
    const View *v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

void View::endEditing()
{
    QWidget *focused = QApplication::focusWidget();
    // Focus is cleared only when the focused widget is this view or lies inside it in the widget
    // tree.
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

} // namespace platform
