#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class PickerSheet;

// A one-column picker of texts. Confirming hides the sheet and hands over the chosen text with
// the picker's tag (nothing is handed over when the list is empty); cancelling hides it.
class StringPickerSheet
{
public:
    static PickerSheet *show(const QString &title, const QStringList &items, qint64 tag, const QString &cancelTitle,
                             const QString &confirmTitle, std::function<void(const QString &chosen, qint64 tag)> done);
};

} // namespace platform
