/*
 * Draws a wheel of text rows centred on the selected row and turns taps and scroll steps into
 * selection changes. Drawing and tapping both use rectForRow, so only rows that are drawn can be
 * tapped. selectRow clamps without telling anyone; chooseRow goes through it and emits rowSelected
 * only when the row actually changed.
 */
#include "platform/ui/PickerColumn.h"

#include "platform/ui/Font.h"

#include <QPainter>
#include <cmath>

namespace platform {

PickerColumn::PickerColumn(const QRectF &frame)
    : View(frame)
{
}

void PickerColumn::setItems(const QStringList &items)
{
    m_items = items;
    m_selected = items.isEmpty() ? -1 : 0;
    update();
}

void PickerColumn::selectRow(int row)
{
    m_selected = m_items.isEmpty() ? -1 : qBound(0, row, int(m_items.size()) - 1);
    update();
}

void PickerColumn::chooseRow(int row)
{
    if (m_items.isEmpty())
        return;
    const int before = m_selected;
    selectRow(row);
    if (m_selected != before)
        emit rowSelected(m_selected);
}

void PickerColumn::touchesEnded(const QPointF &point)
{
    // Rows lie above and below the middle band, one row height each.
    const double offset = (point.y() - bounds().height() / 2) / rowHeight();
    // Rounds the distance from the middle in rows: with a 36-point row, a tap 50 points below the
    // middle gives 1.39, so the row after the selected one.
    const int row = m_selected + int(std::lround(offset));
    // Taps beyond the items or on rows cut by the edge do nothing.
    if (!rectForRow(row).isNull())
        chooseRow(row);
}

bool PickerColumn::scrollWheel(const QPointF &delta)
{
    if (delta.y() == 0)
        return false;
    // Positive y moves to the next row; at either end clamping keeps the row and no signal goes
    // out.
    chooseRow(m_selected + (delta.y() > 0 ? 1 : -1));
    return true;
}

QRectF PickerColumn::rectForRow(int row) const
{
    if (row < 0 || row >= m_items.size() || m_selected < 0)
        return {};
    const QRectF area = bounds();
    // The selected row is centred and others are offset by whole rows: height 216 with row 3
    // selected puts row 4 at y 108 - 18 + 36 = 126.
    const QRectF rect(area.left() + 4, area.height() / 2 - rowHeight() / 2 + (row - m_selected) * rowHeight(),
                      area.width() - 8, rowHeight());
    // A row cut by the wheel's edge would show halves of its glyphs.
    return area.contains(rect) ? rect : QRectF();
}

void PickerColumn::drawContent(QPainter &painter)
{
    const QRectF area = bounds();
    const double middle = area.height() / 2;
    painter.setPen(QPen(QColor(220, 220, 220), 0.5));
    painter.drawLine(QPointF(area.left(), middle - rowHeight() / 2), QPointF(area.right(), middle - rowHeight() / 2));
    painter.drawLine(QPointF(area.left(), middle + rowHeight() / 2), QPointF(area.right(), middle + rowHeight() / 2));
    // Steps each way cover half the height plus one: 216 / 36 = 6, halved to 3, plus 1 gives 4;
    // rectForRow drops those that don't fit.
    const int visible = int(area.height() / rowHeight()) / 2 + 1;
    for (int step = -visible; step <= visible; ++step) {
        const int row = m_selected + step;
        const QRectF rect = rectForRow(row);
        if (rect.isNull())
            continue;
        painter.setFont(Font::systemFont(step == 0 ? 18 : 16));
        painter.setPen(step == 0 ? QColor(Qt::black) : QColor(160, 160, 160));
        painter.drawText(rect, Qt::AlignCenter, painter.fontMetrics().elidedText(m_items[row], Qt::ElideRight, int(rect.width())));
    }
}

} // namespace platform
