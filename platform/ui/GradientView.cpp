/*
 * Stores a gradient's colours, locations and end points and repaints after each change. Drawing
 * goes through the static paint, which also serves images.
 */
#include "platform/ui/GradientView.h"

#include <QLinearGradient>
#include <QPainter>

namespace platform {

GradientView::GradientView(const QRectF &frame)
    : View(frame)
{
}

void GradientView::setColors(const QList<QColor> &colors)
{
    m_colors = colors;
    update();
}

void GradientView::setLocations(const QList<double> &locations)
{
    m_locations = locations;
    update();
}

void GradientView::setStartPoint(const QPointF &point)
{
    m_start = point;
    update();
}

void GradientView::setEndPoint(const QPointF &point)
{
    m_end = point;
    update();
}

void GradientView::paint(QPainter &painter, const QRectF &rect, const QList<QColor> &colors,
                         const QList<double> &locations, const QPointF &start, const QPointF &end)
{
    if (colors.isEmpty())
        return;
    // One colour needs no gradient and fills the rectangle solid.
    if (colors.size() == 1) {
        painter.fillRect(rect, colors.first());
        return;
    }
    // Maps unit coordinates into the rectangle; for example, (0.5, 1) in a 100 by 40 rectangle at
    // the origin is (50, 40).
    const auto at = [&](const QPointF &unit) {
        return QPointF(rect.x() + unit.x() * rect.width(), rect.y() + unit.y() * rect.height());
    };
    QLinearGradient gradient(at(start), at(end));
    gradient.setSpread(QGradient::PadSpread);
    // Locations count only when there is one for each colour, and each is clamped to 0..1;
    // otherwise three colours fall at 0, 0.5 and 1.
    const bool given = locations.size() == colors.size();
    for (int i = 0; i < colors.size(); ++i)
        gradient.setColorAt(given ? qBound(0.0, locations[i], 1.0) : double(i) / (colors.size() - 1),
                            colors[i]);
    painter.fillRect(rect, gradient);
}

void GradientView::drawContent(QPainter &painter)
{
    // Drawn in the view's own coordinates, so its origin is the top left.
    paint(painter, QRectF(QPointF(0, 0), frame().size()), m_colors, m_locations, m_start, m_end);
}

} // namespace platform
