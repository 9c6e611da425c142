/*
 * Builds outline paths for view masks. roundedRect traces the rectangle clockwise from the top
 * edge and adds a quarter arc at each corner whose bit is set in `corners`. roundCorners applies
 * such a path to a view's own bounds.
 */
#include "platform/ui/ShapeMask.h"

#include "platform/ui/View.h"

#include <QtMath>

namespace platform {

QPainterPath ShapeMask::roundedRect(const QRectF &rect, int corners, double radius)
{
    // The radius is clamped to half the shorter side, so the two arcs on one side can meet but
    // never overlap: a 40×20 rect with radius 15 uses 10.
    radius = qBound(0.0, radius, qMin(rect.width(), rect.height()) / 2);
    const double d = 2 * radius;
    QPainterPath path;
    const auto rounded = [corners](Corner c) { return (corners & c) != 0; };
    path.moveTo(rect.left() + (rounded(TopLeft) ? radius : 0), rect.top());
    path.lineTo(rect.right() - (rounded(TopRight) ? radius : 0), rect.top());
    if (rounded(TopRight))
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - (rounded(BottomRight) ? radius : 0));
    if (rounded(BottomRight))
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    path.lineTo(rect.left() + (rounded(BottomLeft) ? radius : 0), rect.bottom());
    if (rounded(BottomLeft))
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    path.lineTo(rect.left(), rect.top() + (rounded(TopLeft) ? radius : 0));
    if (rounded(TopLeft))
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

void ShapeMask::roundCorners(View *view, int corners, double radius)
{
    // The rect starts at the origin because mask paths are in the view's own coordinates; a null
    // view is ignored.
    if (view)
        view->setMaskPath(roundedRect(QRectF(QPointF(0, 0), view->frame().size()), corners, radius));
}

} // namespace platform
