#pragma once

#include <QList>

namespace platform {

class View;

// The constraints that place one view relative to its superview, its siblings or their
// attributes; resolved when the superview lays out its subviews.
class LayoutConstraints
{
public:
    explicit LayoutConstraints(View *view);

    // Places every subview of `superview` that has constraints.
    static void resolveSubviews(View *superview);

private:
    View *m_view;
};

} // namespace platform
