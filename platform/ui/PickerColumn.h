#pragma once

#include "platform/ui/View.h"

#include <QStringList>

namespace platform {

// One wheel of a picker: its items in rows, the selected one in the middle band. A tap on a row
// selects it, the scroll wheel moves the selection one row per step.
class PickerColumn : public View
{
    Q_OBJECT
public:
    explicit PickerColumn(const QRectF &frame = QRectF());

    QStringList items() const { return m_items; }
    // Replaces the items; the selection goes back to the first row.
    void setItems(const QStringList &items);
    // -1 when the column is empty.
    int selectedRow() const { return m_selected; }
    QString selectedItem() const { return m_items.value(m_selected); }
    // Selects a row (clamped to the items) without a selection signal, as code does.
    void selectRow(int row);
    // A selection by the user (a tap, the wheel; tests): selects the row and tells.
    void chooseRow(int row);

    static constexpr double rowHeight() { return 36; }
    // Where a row is drawn in the bounds; a null rectangle for a row not shown. Only rows that
    // fit the wheel whole are shown.
    QRectF rectForRow(int row) const;

    bool handlesTouches() const override { return true; }
    void touchesEnded(const QPointF &point) override;
    bool scrollWheel(const QPointF &delta) override;

signals:
    // A selection by the user.
    void rowSelected(int row);

protected:
    void drawContent(QPainter &painter) override;

private:
    QStringList m_items;
    int m_selected = -1;
};

} // namespace platform
