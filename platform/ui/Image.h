#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class QSvgRenderer;

namespace platform {

// Images of the application's resources and small drawn images. An image's device pixel ratio
// is its scale, so its size in points is pixels / scale.
class Image
{
public:
    // The image of that name among the ":/" resources (also under ":/images/"): the name as
    // given, or with "@3x"/"@2x" and ".png", ".svg" or ".jpg" added (an SVG is drawn at the
    // screen's scale). A name that names no image gives a null image (logged once).
    static QImage named(const QString &name);
    // The SVG file that named() would draw for that name; empty when it would give a raster image
    // or nothing.
    static QString svgPathNamed(const QString &name);
    // An SVG drawn into an image of that many pixels, with that device pixel ratio.
    static QImage drawn(QSvgRenderer &renderer, const QSize &pixels, double ratio);
    static QSizeF pointSize(const QImage &image);
    // An image of the size in points at the scale, filled with the colour.
    static QImage filled(const QColor &color, const QSizeF &size, double scale = 1.0);
};

} // namespace platform
