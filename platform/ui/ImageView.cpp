#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"

#include <QPainter>

namespace platform {

ImageView::ImageView(const QRectF &frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QImage &image)
    : View(QRectF(QPointF(0, 0), Image::pointSize(image)))
    , m_image(image)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    if (superview())
        superview()->setNeedsLayout();
    update();
}

void ImageView::setImageNamed(const QString &name) { setImage(Image::named(name)); }

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

QSizeF ImageView::intrinsicContentSize() const
{
    if (m_image.isNull())
        return QSizeF(-1, -1);
    return Image::pointSize(m_image);
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const
{
    return m_image.isNull() ? frame().size() : Image::pointSize(m_image);
}

QRectF ImageView::imageRect() const
{
    const QRectF area(QPointF(0, 0), frame().size());
    const QSizeF size = Image::pointSize(m_image);
    if (m_image.isNull() || size.isEmpty())
        return {};
    QRectF rect(QPointF(0, 0), size);
    switch (m_contentMode) {
    case ContentMode::ScaleToFill:
        return area;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const double sx = area.width() / size.width(), sy = area.height() / size.height();
        const double s = m_contentMode == ContentMode::ScaleAspectFit ? qMin(sx, sy) : qMax(sx, sy);
        rect.setSize(size * s);
        rect.moveCenter(area.center());
        return rect;
    }
    case ContentMode::Center:
        rect.moveCenter(area.center());
        return rect;
    case ContentMode::Top:
        rect.moveCenter(area.center());
        rect.moveTop(0);
        return rect;
    case ContentMode::Bottom:
        rect.moveCenter(area.center());
        rect.moveBottom(area.bottom());
        return rect;
    case ContentMode::Left:
        rect.moveCenter(area.center());
        rect.moveLeft(0);
        return rect;
    case ContentMode::Right:
        rect.moveCenter(area.center());
        rect.moveRight(area.right());
        return rect;
    }
    return area;
}

void ImageView::drawContent(QPainter &painter)
{
    if (m_image.isNull())
        return;
    painter.save();
    // The image never draws outside the view; an aspect fill is cut at the bounds.
    painter.setClipRect(QRectF(QPointF(0, 0), frame().size()), Qt::IntersectClip);
    painter.drawImage(imageRect(), m_image);
    painter.restore();
}

} // namespace platform
