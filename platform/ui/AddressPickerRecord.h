#pragma once

#include <QList>
#include <QString>

namespace platform {

// One entry of the address picker's data: a name, its position as text and the entries of the
// next column under it (a province's cities).
struct AddressPickerRecord
{
    QString name;
    QString index;
    QList<AddressPickerRecord> children;
};

} // namespace platform
