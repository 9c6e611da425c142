#pragma once

#include <QVariant>

#include <bit>

namespace testsupport {

// Whether two decoded JSON values are the same in type and value, all the way down. QVariant's own
// == converts between number types (1 equals 1.0) and ignores a null text against an empty one;
// callers that read types and nullness would see those as different values.
inline bool sameVariant(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isValid() != b.isValid())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.size() != y.size())
            return false;
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j) {
            if (i.key() != j.key() || i.key().isNull() != j.key().isNull() || !sameVariant(i.value(), j.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameVariant(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QString:
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    case QMetaType::Double: // bit for bit: tells -0.0 from 0.0
        return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return true;
    default:
        return false; // no other type comes out of JSON
    }
}

} // namespace testsupport
