/*
 * Lays out a button's image and title relative to each other by shifting edge insets.
 * setImagePosition() measures the image's point size and the title's single-line size, and
 * placementFor() turns them into image, title and content insets for one of four positions. The
 * bounded factories instead build a fixed-bounds button through factoryA() and place the image
 * above the title from the frames the button has just been laid out with. createButton() sets
 * every state's look first and calls setImagePosition() last, because the measuring reads the
 * title, font and image already on the button.
 */
#include "app/ui/UIButtonQXCustom.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <optional>

using platform::Button;
using platform::Control;
using platform::EdgeInsets;

namespace {

// The three inset sets placementFor() computes, applied together by setImagePosition().
struct Placement
{
    EdgeInsets image;
    EdgeInsets title;
    EdgeInsets content;
};

QSizeF singleLineSize(const QString &text, const QFont &font)
{
    // Empty text measures as zero, so only the image's size shapes the layout.
    if (text.isEmpty())
        return QSizeF(0, 0);
    return QFontMetricsF(font).size(Qt::TextSingleLine, text);
}

Placement placementFor(quint64 position, const QSizeF &image, const QSizeF &title, double s)
{
    const double iw = image.width(), ih = image.height();
    const double tw = title.width(), th = title.height();
    // Each piece moves across by half the other's width and up or down by half its own height plus
    // half the spacing: a 24 x 24 image, a 40 x 17 title and spacing 6 give ix 20, iy 15, tx 12,
    // ty 11.5.
    const double ix = tw / 2, iy = s / 2 + ih / 2;
    const double tx = iw / 2, ty = s / 2 + th / 2;
    // cw is the narrower width and ch the shorter height plus the spacing; the example gives cw 24
    // and ch 23.
    const double cw = iw + tw - qMax(iw, tw);
    const double ch = ih + th + s - qMax(ih, th);
    switch (position) {
    case QXImagePositionTop:
        // For the example: image {-15, 19, 15, -19}, title {11.5, -12, -11.5, 12}, content {15,
        // -12, 8, -12}.
        return {{-iy, ix - 1, iy, 1 - ix}, {ty, -tx, -ty, tx}, {iy, -cw / 2, ch - iy, -cw / 2}};
    case QXImagePositionLeft:
        // Only the second and fourth slots change here: image and title move apart by half the
        // spacing each, and the content grows by half the spacing on both.
        return {{0, -s / 2, 0, s / 2}, {0, s / 2, 0, -s / 2}, {0, s / 2, 0, s / 2}};
    case QXImagePositionBottom:
        return {{iy, ix, -iy, -ix}, {-ty, -tx, ty, tx}, {ch - iy, -cw / 2, iy, -cw / 2}};
    // Every value other than 0, 1 and 2 lands here, though setImagePosition() returns before
    // calling this with a value above 3.
    default: // QXImagePositionRight
        return {{0, tw + s / 2, 0, -(tw + s / 2)}, {0, -(iw + s / 2), 0, iw + s / 2}, {0, s / 2, 0, s / 2}};
    }
}

// The image-above-title layout of the factories with bounds, from the frames of the image view
// and the title label as they are when the button is made.
void placeImageAboveTitle(Button *button, double gap)
{
    // Layout runs first so the frames read below reflect the image and title just set; they are
    // read once, so later changes to either are not laid out again.
    button->layoutIfNeeded();
    const QRectF iv = button->imageView()->frame();
    const QRectF tl = button->titleLabel()->frame();
    // A 30-high image, a 13-high title and a gap of 5 give k 48: the image's top inset is -18 and
    // the title's bottom inset -35, while each side inset is the other piece's width, negated.
    const double k = iv.height() + tl.height() + gap;
    button->setImageEdgeInsets(EdgeInsets{-(k - iv.height()), 0, 0, -tl.width()});
    button->setTitleEdgeInsets(EdgeInsets{0, -iv.width(), -(k - tl.height()), 0});
}

// The image and title colour for one control state.
struct StateLook
{
    QImage image;
    QColor titleColor;
};

Button *factoryA(const QRectF &bounds, const StateLook &normal, const StateLook &selected,
                 const std::optional<StateLook> &highlighted, const QString &title, const QFont &font,
                 double gap)
{
    auto *button = new Button(Button::Type::Custom);
    button->setBounds(bounds);
    button->setImage(normal.image, Control::Normal);
    button->setImage(selected.image, Control::Selected);
    if (highlighted)
        button->setImage(highlighted->image, Control::Highlighted);
    // The title is set for the normal state only.
    button->setTitle(title, Control::Normal);
    button->setTitleFont(font);
    button->setTitleColor(normal.titleColor, Control::Normal);
    button->setTitleColor(selected.titleColor, Control::Selected);
    if (highlighted)
        button->setTitleColor(highlighted->titleColor, Control::Highlighted);
    button->setBackgroundColor(Qt::transparent);
    // The highlighted look decides both whether a highlighted image and colour are set and whether
    // the image view gets a border.
    if (!highlighted) {
        platform::ImageView *imageView = button->imageView();
        imageView->setBorderWidth(2);
        imageView->setCornerRadius(3);
        imageView->setClipsToBounds(true);
    }
    placeImageAboveTitle(button, gap);
    return button;
}

} // namespace

void setImagePosition(Button *button, quint64 position, double spacing)
{
    button->setTitle(button->currentTitle(), Control::Normal);
    button->setImage(button->currentImage(), Control::Normal);
    if (position > QXImagePositionRight)
        return;
    // The image view's image is read after the normal image was re-set above.
    const QSizeF image = platform::Image::pointSize(button->imageView()->image());
    const QSizeF title = singleLineSize(button->titleLabel()->text(), button->titleLabel()->font());
    const Placement placement = placementFor(position, image, title, spacing);
    button->setImageEdgeInsets(placement.image);
    button->setTitleEdgeInsets(placement.title);
    button->setContentEdgeInsets(placement.content);
}

Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage, const QImage &selectedImage,
                               const QString &title, const QColor &normalTitleColor, const QColor &selectedColor)
{
    return factoryA(bounds, {normalImage, normalTitleColor}, {selectedImage, selectedColor}, std::nullopt,
                    title, platform::Font::systemFont(11), 5);
}

Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage, const QImage &selectedImage,
                               const QImage &highlightedImage, const QString &title,
                               const QColor &normalTitleColor, const QColor &selectedTitleColor,
                               const QColor &highlightedTitleColor)
{
    // This variant leaves 7 points between image and title; the other two leave 5.
    return factoryA(bounds, {normalImage, normalTitleColor}, {selectedImage, selectedTitleColor},
                    StateLook{highlightedImage, highlightedTitleColor}, title, platform::Font::systemFont(11), 7);
}

Button *createButtonWithBounds(const QRectF &bounds, const QImage &normalImage, const QImage &selectedImage,
                               const QImage &highlightedImage, const QString &title, double titleFont,
                               const QColor &normalTitleColor, const QColor &selectedTitleColor,
                               const QColor &highlightedTitleColor)
{
    return factoryA(bounds, {normalImage, normalTitleColor}, {selectedImage, selectedTitleColor},
                    StateLook{highlightedImage, highlightedTitleColor}, title,
                    platform::Font::systemFont(titleFont), 5);
}

Button *createButton(quint64 position, double spacing, const QImage &normalImage, const QImage &selectedImage,
                     const QImage &highlightedImage, const QString &title, const QFont &titleFont,
                     const QColor &normalTitleColor, const QColor &selectedTitleColor,
                     const QColor &highlightedTitleColor)
{
    auto *button = new Button(Button::Type::Custom);
    button->setTitleFont(titleFont);
    button->setTitle(title, Control::Normal);
    button->setTitleColor(normalTitleColor, Control::Normal);
    button->setTitleColor(selectedTitleColor, Control::Selected);
    button->setTitleColor(highlightedTitleColor, Control::Highlighted);
    button->setImage(normalImage, Control::Normal);
    button->setImage(selectedImage, Control::Selected);
    button->setImage(highlightedImage, Control::Highlighted);
    // Called last, since it measures the title with the label's font and the image view's image as
    // set above.
    setImagePosition(button, position, spacing);
    return button;
}
