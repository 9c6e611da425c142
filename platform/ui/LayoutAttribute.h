#pragma once

#include <QPointer>

namespace platform {

class View;

// The attributes a constraint relates. Positions are in the superview's coordinates; the
// safe-area attributes are the edges of the part of a view that no status area or home
// indicator covers.
enum class LayoutAttribute {
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    SafeAreaTop,
    SafeAreaBottom,
    None, // a constant
};

// One attribute of one view, as the target of a constraint.
struct ViewAttribute
{
    QPointer<View> view;
    LayoutAttribute attribute = LayoutAttribute::None;
};

} // namespace platform
