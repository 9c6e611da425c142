#include "platform/ui/ViewEffect.h"

#include <QPainter>

namespace platform {

void ViewEffect::setOpacity(double opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void ViewEffect::setTransform(const QTransform &transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    update();
}

void ViewEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0.0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setWorldTransform(QTransform());
    if (!m_transform.isIdentity()) {
        const QRectF area(offset, pixmap.deviceIndependentSize());
        const QPointF c = area.center();
        const QTransform t = QTransform::fromTranslate(-c.x(), -c.y()) * m_transform
            * QTransform::fromTranslate(c.x(), c.y());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setWorldTransform(t);
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace platform
