#pragma once

#include "platform/foundation/ValueHelpers.h"

#include <QMetaProperty>
#include <QVariant>
#include <memory>

namespace platform {

// Fills a record (a Q_GADGET with Q_PROPERTY members) from a dictionary, key for key: each
// property takes the member of the same name; missing or null members leave the property unset;
// members without a property are ignored. Numbers become text for text properties, and texts
// are read as integers for integer properties, so a portal that sends 12 or "12" maps alike.
class RecordMapper
{
public:
    template<typename Record>
    static std::shared_ptr<Record> map(const QVariant &dictionary)
    {
        if (!isDictionary(dictionary))
            return nullptr;
        auto record = std::make_shared<Record>();
        fill(Record::staticMetaObject, record.get(), dictionary.toMap());
        return record;
    }

    static void fill(const QMetaObject &meta, void *gadget, const QVariantMap &members);
};

} // namespace platform
