/*
 * Runs the owner's preparation callback, when one was given, before the base layout pass, so
 * constraints it updates take effect in that same pass.
 */
#include "app/signin/LayoutPreparingView.h"

LayoutPreparingView::LayoutPreparingView(const QRectF &frame, std::function<void()> prepare)
    : View(frame)
    , m_prepare(std::move(prepare))
{
}

void LayoutPreparingView::layoutSubviews()
{
    if (m_prepare)
        m_prepare();
    View::layoutSubviews();
}
