/*
 * Writes dictionary members into a gadget's properties through Qt's meta-object system, converting
 * each member by its property's type first. A member that cannot be converted leaves its property
 * as it was.
 */
#include "platform/kits/records/RecordMapper.h"

namespace platform {

namespace {

QVariant convertedMember(const QVariant &member, QMetaType target)
{
    switch (target.id()) {
    case QMetaType::QString:
        if (isString(member))
            return member.toString();
        if (isNumber(member))
            return describe(member);
        // A member that is neither a string nor a number gives an invalid value, which fill()
        // skips.
        return {};
    case QMetaType::Int:
        return (isNumber(member) || isString(member)) ? QVariant(intValue(member)) : QVariant();
    case QMetaType::LongLong:
        return (isNumber(member) || isString(member)) ? QVariant(integerValue(member)) : QVariant();
    case QMetaType::Bool:
        return (isNumber(member) || isString(member)) ? QVariant(boolValue(member)) : QVariant();
    case QMetaType::Double:
        return (isNumber(member) || isString(member)) ? QVariant(doubleValue(member)) : QVariant();
    default:
        // Other property types receive the member unchanged, and writeOnGadget decides whether it
        // takes it.
        return member;
    }
}

} // namespace

void RecordMapper::fill(const QMetaObject &meta, void *gadget, const QVariantMap &members)
{
    // Starting at propertyOffset visits only the properties declared by this class, not those of a
    // base gadget.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const auto it = members.constFind(QString::fromLatin1(property.name()));
        if (it == members.constEnd() || isNil(*it) || isNull(*it))
            continue;
        const QVariant value = convertedMember(*it, property.metaType());
        if (value.isValid())
            property.writeOnGadget(gadget, value);
    }
}

} // namespace platform
