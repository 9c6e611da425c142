/*
 * Renders colour fills, rounded rectangles and linear gradients into QImages. Each goes through
 * clearImage(), which sizes the pixel buffer as the point size times the scale, rounded up, and
 * records the scale as the device pixel ratio so drawing is done in points. The scale comes from
 * the platform configuration, except for the single-pixel image and gradients, which use 1.
 * Invalid colours or non-positive sizes give a null image, but the single-pixel variant gives a
 * clear one instead.
 */
#include "app/ui/UIImageGMColor.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

bool canDraw(const QColor &color, const QSizeF &size)
{
    return color.isValid() && size.width() > 0 && size.height() > 0;
}

// A clear image of the size in points at the scale, ready to draw on in points.
QImage clearImage(const QSizeF &size, double scale, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    // 10.5 x 4 points at scale 3 gives 32 x 12 pixels, since 31.5 rounds up.
    QImage image(qCeil(size.width() * scale), qCeil(size.height() * scale), format);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

double screenScale()
{
    return platform::Configuration::instance().screenScale();
}

} // namespace

QImage gm_imageWithColor(const QColor &color)
{
    QImage image = clearImage(QSizeF(1, 1), 1.0);
    // An invalid colour leaves this image clear rather than null.
    if (color.isValid())
        image.fill(color);
    return image;
}

QImage gm_imageWithColor(const QColor &color, const QSizeF &size)
{
    if (!canDraw(color, size))
        return QImage();
    QImage image = clearImage(size, screenScale());
    image.fill(color);
    return image;
}

QImage gm_createImageWithColor(const QColor &color, const QSizeF &size, double radius)
{
    if (!canDraw(color, size))
        return QImage();
    QImage image = clearImage(size, screenScale());
    QPainter painter(&image);
    // Antialiasing softens the curved edges; pixels outside the path keep the clear fill.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    painter.fillPath(path, color);
    return image;
}

QImage gm_gradientImageWithBounds(const QRectF &bounds, const QList<QColor> &colors, int gradientType)
{
    if (colors.isEmpty() || bounds.width() <= 0 || bounds.height() <= 0) {
        platform::log(QStringLiteral("gm_gradientImageWithBounds: no colours or an empty size, no image"));
        return QImage();
    }
    // RGB32 has no alpha, so the black fill shows through and translucent colours blend against
    // it.
    QImage image = clearImage(bounds.size(), 1.0, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Type 0 runs top to bottom; any other type runs left to right.
    const QPointF end = gradientType == 0 ? QPointF(0, bounds.height()) : QPointF(bounds.width(), 0);
    QLinearGradient gradient(QPointF(0, 0), end);
    gradient.setSpread(QGradient::PadSpread);
    // One colour is set at both ends, giving a flat fill.
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.first());
        gradient.setColorAt(1, colors.first());
    } else {
        // Stops are spaced evenly: three colours land at 0, 0.5 and 1.
        for (qsizetype i = 0; i < colors.size(); ++i)
            gradient.setColorAt(double(i) / double(colors.size() - 1), colors.at(i));
    }
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), bounds.size()), gradient);
    return image;
}
