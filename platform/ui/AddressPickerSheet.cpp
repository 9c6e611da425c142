/*
 * Keeps the nested records and builds a new PickerSheet on each show(). Each column lists the
 * children of the rows selected in the columns to its left. Changing a row refills every column to
 * its right.
 */
#include "platform/ui/AddressPickerSheet.h"

#include "platform/ui/PickerColumn.h"
#include "platform/ui/PickerSheet.h"

#include <QCoreApplication>

namespace platform {

AddressPickerSheet *AddressPickerSheet::shared()
{
    static QPointer<AddressPickerSheet> instance;
    if (!instance)
        instance = new AddressPickerSheet(QCoreApplication::instance());
    return instance;
}

AddressPickerSheet::AddressPickerSheet(QObject *parent)
    : QObject(parent)
{
}

QList<AddressPickerRecord> AddressPickerSheet::recordsOfColumn(int column) const
{
    // Walks down from the top records: column 2 takes the children of column 0's selected row,
    // then of column 1's. A column with no valid selection empties this column and every later
    // one.
    QList<AddressPickerRecord> records = m_data;
    for (int i = 0; i < column; ++i) {
        const int row = m_sheet->column(i)->selectedRow();
        if (row < 0 || row >= records.size())
            return {};
        records = records[row].children;
    }
    return records;
}

void AddressPickerSheet::fillColumns(int column)
{
    for (int i = column; i < m_sheet->columnCount(); ++i) {
        QStringList names;
        for (const AddressPickerRecord &record : recordsOfColumn(i))
            names.append(record.name);
        m_sheet->column(i)->setItems(names);
    }
}

void AddressPickerSheet::show(const QString &defaultSelection, bool animated, const QString &title,
                              const QString &cancelTitle, const QString &confirmTitle,
                              std::function<void(const QString &selection)> done)
{
    // Hides a sheet that is still up before m_sheet is pointed at the new one.
    hide(false);
    m_sheet = new PickerSheet(title, cancelTitle, confirmTitle, m_columns);
    fillColumns(0);
    // "A-B" selects A in column 0, refills the columns after it, then selects B in column 1. A
    // name not found gives −1, clamped to row 0, and parts beyond the column count are ignored.
    const QStringList wanted = defaultSelection.split(QLatin1Char('-'));
    for (int i = 0; i < m_sheet->columnCount() && i < wanted.size(); ++i) {
        m_sheet->column(i)->selectRow(qMax(0, int(m_sheet->column(i)->items().indexOf(wanted[i]))));
        fillColumns(i + 1);
    }
    for (int i = 0; i < m_sheet->columnCount(); ++i) {
        // The sheet is the connection's context, so these connections end with the sheet.
        connect(m_sheet->column(i), &PickerColumn::rowSelected, m_sheet, [this, i] { fillColumns(i + 1); });
    }
    PickerSheet *sheet = m_sheet;
    // Captures `sheet`, not m_sheet, so a confirmation reports the sheet that emitted it even
    // after a later show() replaced m_sheet.
    connect(sheet, &PickerSheet::confirmed, sheet, [sheet, done] {
        if (done)
            done(sheet->selectedItems().join(QLatin1Char('-')));
    });
    m_sheet->showIn(nullptr, animated);
}

void AddressPickerSheet::hide(bool animated)
{
    // m_sheet is a QPointer, so a sheet already destroyed reads as null here.
    if (m_sheet)
        m_sheet->hide(animated);
}

} // namespace platform
