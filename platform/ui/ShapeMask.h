#pragma once

#include <QPainterPath>
#include <QRectF>

namespace platform {

class View;

// Shape masks for views: a view with a mask path shows itself and its subviews only inside
// the path (in the view's coordinates).
class ShapeMask
{
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    // A rectangle with the chosen corners rounded by the radius.
    static QPainterPath roundedRect(const QRectF &rect, int corners, double radius);
    // Masks the view with rounded chosen corners of its bounds.
    static void roundCorners(View *view, int corners, double radius);
};

} // namespace platform
