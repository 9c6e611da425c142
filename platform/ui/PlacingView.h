#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform {

// A container view whose owner places the subviews: after every layout pass it calls the
// placement with the current bounds.
class PlacingView : public View
{
    Q_OBJECT
public:
    using Placement = std::function<void(const QRectF &bounds)>;

    explicit PlacingView(const QRectF &frame, Placement placement);

    void layoutSubviews() override;

private:
    Placement m_placement;
};

} // namespace platform
