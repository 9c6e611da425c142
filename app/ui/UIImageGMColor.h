#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Small images of a colour. Images carry the screen scale as their device pixel ratio, so
// their size in points is their pixel size divided by that ratio.

// A 1 x 1 point image at scale 1 filled with the colour.
QImage gm_imageWithColor(const QColor &color);
// An image of the size at the screen scale filled with the colour; a null image for an invalid
// colour or a size that is not positive in both directions.
QImage gm_imageWithColor(const QColor &color, const QSizeF &size);
// The same with the colour filling a rounded rectangle; outside its corners the image is clear.
QImage gm_createImageWithColor(const QColor &color, const QSizeF &size, double radius);
// An opaque image of the rectangle's size (its origin ignored) at scale 1 with a linear gradient
// through the colours at even stops: top to bottom for type 0, left to right for any other type.
// A null image for no colours or an empty rectangle.
QImage gm_gradientImageWithBounds(const QRectF &bounds, const QList<QColor> &colors, int gradientType);
