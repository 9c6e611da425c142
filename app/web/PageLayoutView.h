#pragma once

#include "platform/ui/View.h"

#include <functional>

// The root view of a page screen: on every layout pass it asks its screen to place the
// subviews for the current bounds.
class PageLayoutView : public platform::View
{
    Q_OBJECT
public:
    using Placement = std::function<void(const QRectF &bounds)>;

    explicit PageLayoutView(const QRectF &frame, Placement placement);
    // A root view of the main screen's size that places through `placement` while `screen` lives.
    static PageLayoutView *forScreen(QObject *screen, Placement placement);

    void layoutSubviews() override;

private:
    Placement m_placement;
};
