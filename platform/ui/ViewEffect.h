#pragma once

#include <QGraphicsEffect>
#include <QPainterPath>
#include <QTransform>

namespace platform {

// Draws a view and its subviews as one layer: with the view's alpha, its transform (scale or
// rotation about the view's centre) and its clipping shape, whose edges are antialiased.
class ViewEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setOpacity(double opacity);
    void setTransform(const QTransform &transform);
    // The point the transform turns about, in the widget's coordinates.
    void setCentre(const QPointF &centre);
    // Only what lies inside the path shows (empty: everything), in the widget's coordinates.
    void setClipPath(const QPainterPath &path);

    // The image with everything outside the path (in the image's device-independent
    // coordinates) made transparent. The path is filled with antialiasing at the image's own
    // resolution, so rounded corners stay smooth at any scale.
    static QImage clipped(const QImage &image, const QPainterPath &path);

protected:
    void draw(QPainter *painter) override;

private:

    double m_opacity = 1.0;
    QTransform m_transform;
    QPointF m_centre;
    QPainterPath m_clipPath;
};

} // namespace platform
