/*
 * Keeps per-state tables of titles, colours, images and backgrounds. Each setter and each state
 * change calls refresh(), which pushes the current state's values into the title label and image
 * view and requests layout. layoutSubviews() then places the image and title side by side in the
 * content rectangle. intrinsicContentSize() sums their sizes with the content insets, and
 * drawContent() paints only the background.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemColors.h"

#include <QPainter>

namespace platform {

Button::Button(Type type, const QRectF &frame)
    : Control(frame)
    , m_type(type)
    , m_titleLabel(new Label)
    , m_imageView(new ImageView)
{
    m_titleLabel->setFont(Font::systemFont(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    refresh();
}

Button::Button(const QRectF &frame)
    : Button(Type::Custom, frame)
{
}

// Exact state first, then the selected value if the state has the Selected bit, then Normal. For
// Selected|Highlighted with only Selected and Normal set, the Selected value is used. A state
// missing from the table with no Normal entry yields an empty string, an invalid colour or a null
// image.
template<typename T>
T Button::lookup(const QHash<int, T> &values, int state) const
{
    if (values.contains(state))
        return values.value(state);
    if ((state & Selected) && values.contains(Selected))
        return values.value(Selected);
    return values.value(Normal);
}

void Button::setTitle(const QString &title, int state)
{
    m_titles.insert(state, title);
    refresh();
}

QString Button::title(int state) const { return lookup(m_titles, state); }

QString Button::currentTitle() const { return title(this->state()); }

void Button::setTitleColor(const QColor &color, int state)
{
    m_titleColors.insert(state, color);
    refresh();
}

QColor Button::titleColor(int state) const
{
    const QColor color = lookup(m_titleColors, state);
    // With no colour set, a system button takes its tint: grey when disabled, or the tint at 0.2
    // alpha when highlighted. A custom button falls back to white.
    if (color.isValid())
        return color;
    if (m_type == Type::System) {
        QColor tint = tintColor();
        if (state & Disabled)
            tint = kGrayColor;
        else if (state & Highlighted)
            tint.setAlphaF(0.2);
        return tint;
    }
    return Qt::white;
}

QColor Button::currentTitleColor() const { return titleColor(state()); }

void Button::setImage(const QImage &image, int state)
{
    m_images.insert(state, image);
    refresh();
}

QImage Button::image(int state) const { return lookup(m_images, state); }

QImage Button::currentImage() const { return image(state()); }

void Button::setBackgroundImage(const QImage &image, int state)
{
    m_backgrounds.insert(state, image);
    refresh();
}

QImage Button::backgroundImage(int state) const { return lookup(m_backgrounds, state); }

QImage Button::currentBackgroundImage() const { return backgroundImage(state()); }

void Button::setTitleFont(const QFont &font)
{
    m_titleLabel->setFont(font);
    refresh();
}

QFont Button::titleFont() const { return m_titleLabel->font(); }

void Button::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    refresh();
}

void Button::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    refresh();
}

void Button::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    refresh();
}

void Button::setContentHorizontalAlignment(HorizontalAlignment alignment)
{
    m_horizontal = alignment;
    refresh();
}

void Button::setContentVerticalAlignment(VerticalAlignment alignment)
{
    m_vertical = alignment;
    refresh();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh()
{
    const QString title = currentTitle();
    if (m_titleLabel->text() != title)
        m_titleLabel->setText(title);
    m_titleLabel->setTextColor(currentTitleColor());
    // An empty title or a null image hides its subview. The superview is marked too, because the
    // intrinsic size may have changed.
    m_titleLabel->setHidden(title.isEmpty());
    const QImage image = currentImage();
    m_imageView->setImage(image);
    m_imageView->setHidden(image.isNull());
    setNeedsLayout();
    if (superview())
        superview()->setNeedsLayout();
    update();
}

QSizeF Button::titleSize() const
{
    return currentTitle().isEmpty() ? QSizeF(0, 0) : m_titleLabel->intrinsicContentSize();
}

QSizeF Button::imageSize() const { return Image::pointSize(currentImage()); }

void Button::layoutSubviews()
{
    Control::layoutSubviews();
    const QRectF content = m_contentInsets.inset(QRectF(QPointF(0, 0), frame().size()));
    // A picture larger than the room for it is shown smaller, keeping its proportions.
    QSizeF imageSize = this->imageSize();
    // For example, a 200×100 image in a 100×40 content rectangle becomes 80×40. expandedTo keeps
    // the target size non-negative when the content insets exceed the bounds.
    if (imageSize.width() > content.width() || imageSize.height() > content.height())
        imageSize = imageSize.scaled(content.size().expandedTo(QSizeF(0, 0)), Qt::KeepAspectRatio);
    QSizeF titleSize = this->titleSize();
    // The title gets at most the width the image leaves and never less than zero, so a long title
    // is truncated by its label.
    titleSize.setWidth(qMax(0.0, qMin(titleSize.width(), content.width() - imageSize.width())));
    const double total = imageSize.width() + titleSize.width();

    double x = content.x();
    // Fill is centred like Center. For example, a 100-wide content, a 20-wide image and a 50-wide
    // title give total 70 and x = 15, so the title starts at 35.
    if (m_horizontal == HorizontalAlignment::Center || m_horizontal == HorizontalAlignment::Fill)
        x = content.x() + (content.width() - total) / 2;
    else if (m_horizontal == HorizontalAlignment::Right)
        x = content.right() - total;
    const auto yFor = [&](double height) {
        switch (m_vertical) {
        case VerticalAlignment::Top: return content.y();
        case VerticalAlignment::Bottom: return content.bottom() - height;
        default: return content.y() + (content.height() - height) / 2;
        }
    };
    // An inset moves the element by half the difference of its opposite insets when centred,
    // by the inset of its own side otherwise.
    const auto shift = [&](const EdgeInsets &insets) {
        // For example, centred image insets with left 4 and right 0 give dx 2. Left alignment
        // gives dx 4.
        double dx = (insets.left - insets.right) / 2;
        if (m_horizontal == HorizontalAlignment::Left)
            dx = insets.left;
        else if (m_horizontal == HorizontalAlignment::Right)
            dx = -insets.right;
        double dy = (insets.top - insets.bottom) / 2;
        if (m_vertical == VerticalAlignment::Top)
            dy = insets.top;
        else if (m_vertical == VerticalAlignment::Bottom)
            dy = -insets.bottom;
        return QPointF(dx, dy);
    };
    QRectF imageRect(x, yFor(imageSize.height()), imageSize.width(), imageSize.height());
    QRectF titleRect(x + imageSize.width(), yFor(titleSize.height()), titleSize.width(),
                     titleSize.height());
    m_imageView->setFrame(imageRect.translated(shift(m_imageInsets)));
    m_titleLabel->setFrame(titleRect.translated(shift(m_titleInsets)));
}

QSizeF Button::intrinsicContentSize() const
{
    const QSizeF image = imageSize(), title = titleSize();
    // The image and title insets only move their elements, so they are not part of this size.
    return QSizeF(image.width() + title.width() + m_contentInsets.left + m_contentInsets.right,
                  qMax(image.height(), title.height()) + m_contentInsets.top + m_contentInsets.bottom);
}

QSizeF Button::sizeThatFits(const QSizeF &) const { return intrinsicContentSize(); }

void Button::drawContent(QPainter &painter)
{
    const QImage background = currentBackgroundImage();
    if (!background.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), frame().size()), background);
}

} // namespace platform
