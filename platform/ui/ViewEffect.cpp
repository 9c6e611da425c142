/*
 * Draws its widget's rendered pixmap with an extra opacity, a transform turned about a centre
 * point and an optional antialiased clip. Each setter stores its value and schedules a repaint
 * only when the value changed.
 */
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

void ViewEffect::setCentre(const QPointF &centre)
{
    if (centre == m_centre)
        return;
    m_centre = centre;
    update();
}

void ViewEffect::setClipPath(const QPainterPath &path)
{
    if (path == m_clipPath)
        return;
    m_clipPath = path;
    update();
}

void ViewEffect::draw(QPainter *painter)
{
    // When fully transparent, nothing is drawn and the pixmap is never fetched.
    if (m_opacity <= 0.0)
        return;
    // In the widget's coordinates, at the resolution of the device drawn on.
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // The clip is in widget coordinates, while the pixmap's origin lies at offset within them,
    // hence the shift.
    if (!m_clipPath.isEmpty())
        pixmap = QPixmap::fromImage(clipped(pixmap.toImage(), m_clipPath.translated(-offset)));
    painter->save();
    // Multiplied, so an opacity already set on the painter from outside still applies.
    painter->setOpacity(painter->opacity() * m_opacity);
    if (!m_transform.isIdentity()) {
        // QTransform products apply left to right: move the centre to the origin, transform, move
        // back. With centre (50,50) and a 2x scale, (100,50) goes to (150,50) and the centre stays
        // put.
        const QTransform aboutCentre = QTransform::fromTranslate(-m_centre.x(), -m_centre.y()) * m_transform
            * QTransform::fromTranslate(m_centre.x(), m_centre.y());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setWorldTransform(aboutCentre * painter->worldTransform());
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

QImage ViewEffect::clipped(const QImage &image, const QPainterPath &path)
{
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    // SourceIn keeps image pixels only where the filled path left alpha, scaled by that alpha at
    // the antialiased edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(0, 0, image);
    painter.end();
    return result;
}

} // namespace platform
