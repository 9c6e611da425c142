/*
 * Converts a QXStreamFragment to a map of plain values and back, so a part's identifier, size,
 * offset and done flag can be stored and restored; initWithCoder reads exactly the four keys
 * encodeWithCoder writes.
 */
#include "app/web/QXStreamFragment.h"

QVariantMap QXStreamFragment::encodeWithCoder() const
{
    return {
        {QStringLiteral("fragmentId"), fragmentId},
        {QStringLiteral("fragmentSize"), QVariant::fromValue<qulonglong>(fragmentSize)},
        {QStringLiteral("fragementOffset"), QVariant::fromValue<qulonglong>(fragementOffset)},
        {QStringLiteral("fragmentStatus"), QVariant::fromValue<qulonglong>(fragmentStatus ? 1 : 0)},
    };
}

QXStreamFragment QXStreamFragment::initWithCoder(const QVariantMap &coder)
{
    QXStreamFragment fragment;
    fragment.fragmentId = coder.value(QStringLiteral("fragmentId")).toString();
    fragment.fragmentSize = coder.value(QStringLiteral("fragmentSize")).toULongLong();
    fragment.fragementOffset = coder.value(QStringLiteral("fragementOffset")).toULongLong();
    // A missing or non-numeric entry reads as 0, so the flag comes back false; any nonzero number
    // reads as true.
    fragment.fragmentStatus = coder.value(QStringLiteral("fragmentStatus")).toULongLong() != 0;
    return fragment;
}
