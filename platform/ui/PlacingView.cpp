/*
 * Runs the owner's placement callback with the current bounds after each base View layout pass.
 */
#include "platform/ui/PlacingView.h"

namespace platform {

PlacingView::PlacingView(const QRectF &frame, Placement placement)
    : View(frame)
    , m_placement(std::move(placement))
{
}

void PlacingView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_placement)
        m_placement(bounds());
}

} // namespace platform
