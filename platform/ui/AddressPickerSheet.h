#pragma once

#include "platform/ui/AddressPickerRecord.h"
#include "platform/ui/PickerSheet.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {


// The shared address picker: columns of nested records (provinces, their cities, ...) whose
// selection is handed over as one text, the chosen names joined by "-". Confirming leaves the
// sheet up (the caller hides it once the choice suits it); cancelling hides it.
class AddressPickerSheet : public QObject
{
    Q_OBJECT
public:
    static AddressPickerSheet *shared();

    int numberOfColumns() const { return m_columns; }
    void setNumberOfColumns(int columns) { m_columns = qMax(1, columns); }
    QList<AddressPickerRecord> data() const { return m_data; }
    void setData(const QList<AddressPickerRecord> &data) { m_data = data; }

    // Shows the picker in the key window on the selection given as "name-name" (the first row
    // of a column whose name is not found). `done` receives the selection on each confirmation.
    void show(const QString &defaultSelection, bool animated, const QString &title, const QString &cancelTitle,
              const QString &confirmTitle, std::function<void(const QString &selection)> done);
    void hide(bool animated);
    // The sheet on screen, if any.
    PickerSheet *sheet() const { return m_sheet; }

private:
    explicit AddressPickerSheet(QObject *parent = nullptr);
    // Fills the columns from `column` on with the records under the current selection.
    void fillColumns(int column);
    QList<AddressPickerRecord> recordsOfColumn(int column) const;

    int m_columns = 2;
    QList<AddressPickerRecord> m_data;
    QPointer<PickerSheet> m_sheet;
};

} // namespace platform
