#pragma once

#include "platform/ui/Button.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

// Where a button's image lies relative to its title.
enum QXImagePosition : quint64 {
    QXImagePositionTop = 0,     // image above the title
    QXImagePositionLeft = 1,
    QXImagePositionBottom = 2,
    QXImagePositionRight = 3,
};

// Places the image above, left of, below or right of the title, `spacing` points apart, through
// the image, title and content edge insets. Any other position only re-applies the current
// title and image as the normal ones.
void setImagePosition(platform::Button *button, quint64 position, double spacing);

// Image-above-title buttons of the given bounds (owned by the caller). This variant draws a
// 2-point border with a corner radius of 3 around the image.
platform::Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage,
                                         const QImage &selectedImage, const QString &title,
                                         const QColor &normalTitleColor, const QColor &selectedColor);
platform::Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage,
                                         const QImage &selectedImage, const QImage &highlightedImage,
                                         const QString &title, const QColor &normalTitleColor,
                                         const QColor &selectedTitleColor,
                                         const QColor &highlightedTitleColor);
platform::Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage,
                                         const QImage &selectedImage, const QImage &highlightedImage,
                                         const QString &title, double titleFont,
                                         const QColor &normalTitleColor,
                                         const QColor &selectedTitleColor,
                                         const QColor &highlightedTitleColor);
// A plain button with the images, title, font and colours, then setImagePosition().
platform::Button *createButton(quint64 position, double spacing, const QImage &normalImage,
                               const QImage &selectedImage, const QImage &highlightedImage,
                               const QString &title, const QFont &titleFont,
                               const QColor &normalTitleColor, const QColor &selectedTitleColor,
                               const QColor &highlightedTitleColor);
