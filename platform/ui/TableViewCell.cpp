/*
 * Builds one table row: the constructor nests an image view and a text label inside a content
 * view, layoutSubviews lays them out in a row from left to right, and drawContent paints the
 * selection fill and the line along the bottom. The selection, highlight and separator setters
 * store the value and call update(), so the next paint shows it.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace platform {

TableViewCell::TableViewCell(const QString &reuseIdentifier)
    : m_reuseIdentifier(reuseIdentifier)
    , m_contentView(new View)
    , m_textLabel(new Label)
    , m_imageView(new ImageView)
{
    setBackgroundColor(Qt::white);
    m_textLabel->setFont(Font::systemFont(17));
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    addSubview(m_contentView);
}

void TableViewCell::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    update();
}

void TableViewCell::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    update();
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF area(QPointF(0, 0), frame().size());
    m_contentView->setFrame(area);
    // Worked example: a 24-wide image in a 320-wide cell puts the label at x = 16 + 24 + 15 = 55,
    // with width 320 - 55 - 16 = 249.
    double x = 16;
    if (!m_imageView->image().isNull()) {
        const QSizeF size = Image::pointSize(m_imageView->image());
        m_imageView->setFrame(QRectF(x, (area.height() - size.height()) / 2, size.width(), size.height()));
        x += size.width() + 15;
    } else {
        // With no image the image view gets an empty frame, so the label starts at the 16-point
        // inset.
        m_imageView->setFrame(QRectF());
    }
    // qMax keeps the label width from going negative when the cell is narrower than the insets.
    m_textLabel->setFrame(QRectF(x, 0, qMax(0.0, area.width() - x - 16), area.height()));
}

void TableViewCell::drawContent(QPainter &painter)
{
    // Any style other than None gives the same grey fill.
    if ((m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None)
        painter.fillRect(QRectF(QPointF(0, 0), frame().size()), QColor(217, 217, 217));
    // A default-constructed QColor is invalid, so no separator is drawn until the table sets a
    // colour.
    if (m_separatorColor.isValid()) {
        const double left = m_separatorInset.left;
        const double width = frame().width() - left - m_separatorInset.right;
        // The line is half a point thick along the bottom edge. With the default left inset of 16
        // in a 320-wide cell, it is 304 wide.
        painter.fillRect(QRectF(left, frame().height() - 0.5, width, 0.5), m_separatorColor);
    }
}

} // namespace platform
