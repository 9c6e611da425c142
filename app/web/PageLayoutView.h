#pragma once

#include "platform/ui/PlacingView.h"

// The root view of a page screen: on every layout pass it asks its screen to place the
// subviews for the current bounds.
class PageLayoutView : public platform::PlacingView
{
    Q_OBJECT
public:
    using PlacingView::PlacingView;

    // A root view of the main screen's size that places through `placement` while `screen` lives.
    static PageLayoutView *forScreen(QObject *screen, Placement placement);
};
