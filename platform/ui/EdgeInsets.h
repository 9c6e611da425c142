#pragma once

#include <QMarginsF>
#include <QRectF>

namespace platform {

// Insets of a rectangle's four edges in points, in the phone's order (top, left, bottom, right).
struct EdgeInsets
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    bool operator==(const EdgeInsets &other) const = default;

    // The rectangle shrunk by the insets (negative insets grow it).
    QRectF inset(const QRectF &rect) const
    {
        return QRectF(rect.x() + left, rect.y() + top, rect.width() - left - right,
                      rect.height() - top - bottom);
    }
};

} // namespace platform
