/*
 * Shows a one-column picker sheet of strings with the given tag and hands the first selected
 * string to `done` when the user confirms.
 */
#include "platform/ui/StringPickerSheet.h"

#include "platform/ui/PickerColumn.h"
#include "platform/ui/PickerSheet.h"

namespace platform {

PickerSheet *StringPickerSheet::show(const QString &title, const QStringList &items, qint64 tag,
                                     const QString &cancelTitle, const QString &confirmTitle,
                                     std::function<void(const QString &chosen, qint64 tag)> done)
{
    auto *sheet = new PickerSheet(title, cancelTitle, confirmTitle, 1);
    sheet->setTag(tag);
    sheet->column(0)->setItems(items);
    // The selection and tag are read before hide(true), and the callback runs only after hiding.
    // Nothing is handed over when no callback was given or nothing is selected.
    QObject::connect(sheet, &PickerSheet::confirmed, sheet, [sheet, done] {
        const QStringList chosen = sheet->selectedItems();
        const qint64 pickerTag = sheet->tag();
        sheet->hide(true);
        if (done && !chosen.isEmpty())
            done(chosen.first(), pickerTag);
    });
    sheet->showIn(nullptr, true);
    return sheet;
}

} // namespace platform
