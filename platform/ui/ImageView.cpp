/*
 * Shows either a raster QImage or a named SVG within the view's bounds, placed by imageRect
 * according to the content mode. setImage and setImageNamed replace each other: setImage clears
 * all SVG state, and setNamedSvg calls setImage with a null image before it stores its renderer.
 * An SVG is rasterised in drawContent at the target size and the painter's pixel ratio, and the
 * result is kept in m_svgDrawing until either changes. Each change of image asks the superview for
 * a new layout, because the view's intrinsic size follows the image.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace platform {

ImageView::ImageView(const QRectF &frame)
    : View(frame)
{
    // Image views do not take touches unless this is switched back on.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QImage &image)
    : View(QRectF(QPointF(0, 0), Image::pointSize(image)))
    , m_image(image)
{
    setUserInteractionEnabled(false);
}

QImage ImageView::image() const
{
    // For an SVG this loads the name again through Image::named, drawn at the screen's scale,
    // instead of returning the cached drawing.
    return m_svg ? Image::named(m_svgName) : m_image;
}

void ImageView::setImage(const QImage &image)
{
    m_svgName.clear();
    m_svg.reset();
    m_svgDrawing = QImage();
    m_image = image;
    if (superview())
        superview()->setNeedsLayout();
    update();
}

void ImageView::setImageNamed(const QString &name)
{
    // The path is empty for a raster file or a missing name, and those go through Image::named.
    const QString svg = Image::svgPathNamed(name);
    if (svg.isEmpty())
        setImage(Image::named(name));
    else
        setNamedSvg(name, svg);
}

void ImageView::setNamedSvg(const QString &name, const QString &path)
{
    auto renderer = std::make_shared<QSvgRenderer>(path);
    // An SVG that cannot be read leaves the view empty, as a missing image does.
    if (!renderer->isValid()) {
        setImage(QImage());
        return;
    }
    setImage(QImage());
    m_svgName = name;
    m_svg = std::move(renderer);
}

QSizeF ImageView::pointSize() const
{
    // An SVG's size in points is its default size; a raster image's is its pixels divided by its
    // ratio.
    return m_svg ? QSizeF(m_svg->defaultSize()) : Image::pointSize(m_image);
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

QSizeF ImageView::intrinsicContentSize() const
{
    // An empty view reports -1 by -1 rather than a zero size.
    if (m_image.isNull() && !m_svg)
        return QSizeF(-1, -1);
    return pointSize();
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const
{
    // The offered size is ignored: an empty view keeps its frame size, and any other view takes
    // the image's size.
    return m_image.isNull() && !m_svg ? frame().size() : pointSize();
}

QRectF ImageView::imageRect() const
{
    const QRectF area(QPointF(0, 0), frame().size());
    const QSizeF size = pointSize();
    if ((m_image.isNull() && !m_svg) || size.isEmpty())
        return {};
    QRectF rect(QPointF(0, 0), size);
    switch (m_contentMode) {
    case ContentMode::ScaleToFill:
        return area;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Example: area 100 by 50 and image 20 by 20 give sx 5 and sy 2.5. Fit uses 2.5, a 50 by
        // 50 square centred at x 25. Fill uses 5, a 100 by 100 square at y -25, and drawContent's
        // clip cuts it.
        const double sx = area.width() / size.width(), sy = area.height() / size.height();
        const double s = m_contentMode == ContentMode::ScaleAspectFit ? qMin(sx, sy) : qMax(sx, sy);
        rect.setSize(size * s);
        rect.moveCenter(area.center());
        return rect;
    }
    case ContentMode::Center:
        rect.moveCenter(area.center());
        return rect;
    // The edge modes keep the image's own size and centre it along the other axis.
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
    if (m_image.isNull() && !m_svg)
        return;
    const QRectF target = imageRect();
    if (m_svg) {
        // Device pixels per point where the painter draws (a screen's ratio, or the scale of an
        // image the view is rendered into).
        const QTransform toDevice = painter.deviceTransform();
        // The scale is the length of the transform's first column, so a rotation does not change
        // it; a 2x screen gives 2.
        const double ratio = std::hypot(toDevice.m11(), toDevice.m12());
        const QSize pixels = (target.size() * ratio).toSize();
        // The SVG is drawn again only when the pixel size or the ratio changes; qFuzzyCompare
        // absorbs floating-point noise in the ratio.
        if (m_svgDrawing.size() != pixels || !qFuzzyCompare(m_svgDrawing.devicePixelRatio(), ratio))
            m_svgDrawing = Image::drawn(*m_svg, pixels, ratio);
    }
    painter.save();
    // The image never draws outside the view; an aspect fill is cut at the bounds.
    painter.setClipRect(QRectF(QPointF(0, 0), frame().size()), Qt::IntersectClip);
    painter.drawImage(target, m_svg ? m_svgDrawing : m_image);
    painter.restore();
}

} // namespace platform
