#pragma once

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/View.h"

namespace platform {

// A view whose subviews lie on a content area of contentSize, shown from contentOffset (the
// bounds origin). Drags and the mouse wheel move the offset within the content (plus the
// content insets); with paging, a drag ends on the nearest page boundary.
class ScrollView : public View
{
    Q_OBJECT
public:
    explicit ScrollView(const QRectF &frame = QRectF());

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(const QPointF &offset, bool animated = false);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets &insets);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; update(); }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; update(); }

    // The smallest and largest offsets the content allows.
    QPointF minimumOffset() const;
    QPointF maximumOffset() const;
    void scrollRectToVisible(const QRectF &rect, bool animated = false);

    bool takesOverDrag() const override;
    void dragBy(const QPointF &delta) override;
    void dragEnded(const QPointF &velocity) override;
    bool scrollWheel(const QPointF &delta) override;

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging();
    void didEndDecelerating();

protected:
    void boundsDidChange() override;
    // Called after every change of the offset.
    virtual void offsetDidChange() {}

private:
    QPointF clamped(const QPointF &offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    QSizeF m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_dragging = false;
};

} // namespace platform
