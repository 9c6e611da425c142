#pragma once

#include "platform/ui/View.h"

#include <QList>

namespace platform {

// A view filled with a linear gradient: colours at locations (0..1, evenly spaced when none
// are given) from a start point to an end point in unit coordinates of the bounds (top to
// bottom by default). The first and last colours extend beyond the ends.
class GradientView : public View
{
    Q_OBJECT
public:
    explicit GradientView(const QRectF &frame = QRectF());

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);
    QList<double> locations() const { return m_locations; }
    void setLocations(const QList<double> &locations);
    QPointF startPoint() const { return m_start; }
    void setStartPoint(const QPointF &point);
    QPointF endPoint() const { return m_end; }
    void setEndPoint(const QPointF &point);

    // Draws such a gradient into a rectangle (also for images).
    static void paint(QPainter &painter, const QRectF &rect, const QList<QColor> &colors,
                      const QList<double> &locations, const QPointF &start, const QPointF &end);

protected:
    void drawContent(QPainter &painter) override;

private:
    QList<QColor> m_colors;
    QList<double> m_locations;
    QPointF m_start = QPointF(0.5, 0);
    QPointF m_end = QPointF(0.5, 1);
};

} // namespace platform
