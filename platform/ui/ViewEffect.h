#pragma once

#include <QGraphicsEffect>
#include <QTransform>

namespace platform {

// Draws a view and its subviews with the view's alpha and transform (scale or rotation about
// the view's centre), as one layer.
class ViewEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setOpacity(double opacity);
    void setTransform(const QTransform &transform);

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1.0;
    QTransform m_transform;
};

} // namespace platform
