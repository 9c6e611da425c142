#include "app/web/PageLayoutView.h"

PageLayoutView::PageLayoutView(const QRectF &frame, Placement placement)
    : View(frame)
    , m_placement(std::move(placement))
{
}

void PageLayoutView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_placement)
        m_placement(bounds());
}
