/*
 * Keeps the scroll position as the bounds origin, so subviews shift by the offset. Content size
 * and insets fix the offset range, and clamped() keeps an offset inside it; size and inset setters
 * re-clamp the current offset. Drags may pass the ends only when bouncing, and a drag's end clamps
 * and, with paging, snaps to a page. Every change goes through setContentOffset, which calls
 * offsetDidChange and emits didScroll.
 */
#include "platform/ui/ScrollView.h"

#include <QtMath>

namespace platform {

ScrollView::ScrollView(const QRectF &frame)
    : View(frame)
{
    // Content outside the visible area is cut off.
    setClipsToBounds(true);
}

void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    setContentOffset(clamped(contentOffset()));
}

void ScrollView::setContentInset(const EdgeInsets &insets)
{
    m_contentInset = insets;
    setContentOffset(clamped(contentOffset()));
}

QPointF ScrollView::minimumOffset() const
{
    // A top inset of 20 lets the offset go to -20.
    return QPointF(-m_contentInset.left, -m_contentInset.top);
}

QPointF ScrollView::maximumOffset() const
{
    const QSizeF size = frame().size();
    const QPointF min = minimumOffset();
    // Example: 1000-point content, frame 800, no bottom inset: largest y 200. Content smaller than
    // the frame gives max = min, so that axis cannot scroll.
    return QPointF(qMax(min.x(), m_contentSize.width() + m_contentInset.right - size.width()),
                   qMax(min.y(), m_contentSize.height() + m_contentInset.bottom - size.height()));
}

QPointF ScrollView::clamped(const QPointF &offset) const
{
    const QPointF min = minimumOffset(), max = maximumOffset();
    return QPointF(qBound(min.x(), offset.x(), max.x()), qBound(min.y(), offset.y(), max.y()));
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    Q_UNUSED(animated); // the offset is not an animated property: it moves at once
    // An unchanged offset emits nothing.
    if (offset == contentOffset())
        return;
    setBounds(QRectF(offset, frame().size()));
    offsetDidChange();
    emit didScroll();
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF offset = contentOffset();
    const QSizeF size = frame().size();
    // Moves the least distance on each axis. Example: a rect from 900 to 950 with offset 0 in an
    // 800 frame moves the offset to 150.
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    else if (rect.right() > offset.x() + size.width())
        offset.setX(rect.right() - size.width());
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    else if (rect.bottom() > offset.y() + size.height())
        offset.setY(rect.bottom() - size.height());
    setContentOffset(clamped(offset), animated);
}

bool ScrollView::canScrollHorizontally() const { return maximumOffset().x() > minimumOffset().x(); }

bool ScrollView::canScrollVertically() const { return maximumOffset().y() > minimumOffset().y(); }

bool ScrollView::takesOverDrag() const
{
    // With bouncing, drags are taken even when the content fits.
    return m_scrollEnabled && (canScrollHorizontally() || canScrollVertically() || m_bounces);
}

void ScrollView::dragBy(const QPointF &delta)
{
    if (!m_dragging) {
        m_dragging = true;
        emit willBeginDragging();
    }
    // Subtracting the delta moves content with the finger; an axis that cannot scroll ignores it.
    QPointF offset = contentOffset() - QPointF(canScrollHorizontally() ? delta.x() : 0,
                                               canScrollVertically() ? delta.y() : 0);
    // Without bouncing the content stops at its ends.
    setContentOffset(m_bounces ? offset : clamped(offset));
}

void ScrollView::dragEnded(const QPointF &)
{
    m_dragging = false;
    emit didEndDragging();
    // Any overscroll from bouncing is pulled back at release; nothing decelerates, so
    // didEndDecelerating follows at once.
    QPointF offset = clamped(contentOffset());
    if (m_pagingEnabled) {
        const QSizeF page = frame().size();
        if (page.width() > 0)
            offset.setX(qRound(offset.x() / page.width()) * page.width());
        if (page.height() > 0)
            offset.setY(qRound(offset.y() / page.height()) * page.height());
        offset = clamped(offset);
    }
    setContentOffset(offset);
    emit didEndDecelerating();
}

bool ScrollView::scrollWheel(const QPointF &delta)
{
    if (!m_scrollEnabled || (!canScrollHorizontally() && !canScrollVertically()))
        return false;
    // Unlike a drag, the wheel adds the delta and always clamps, with no bouncing.
    setContentOffset(clamped(contentOffset() + delta));
    return true;
}

void ScrollView::boundsDidChange()
{
    const QPointF offset = clamped(contentOffset());
    // Only a real change is applied, so a resize that leaves the offset in range emits nothing.
    if (offset != contentOffset())
        setContentOffset(offset);
}

} // namespace platform
