/*
 * Reads a reverse-geocoding JSON reply into a ReGeocode. fromOpenGeocoderJson checks that the root
 * and its "address" member are objects, then fills each part with firstText, which takes the first
 * listed member holding a non-empty string and passes it through bounded to cap its length. A part
 * with no matching member stays a null QString.
 */
#include "platform/kits/location/ReGeocode.h"

#include "platform/foundation/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

namespace {

// The text cut to the limit, never between the two halves of a surrogate pair.
QString bounded(const QString &text, const char *name)
{
    if (text.size() <= ReGeocode::MaximumPartLength)
        return text;
    qsizetype length = ReGeocode::MaximumPartLength;
    // With the limit 256, a text whose 256th unit is a high surrogate is cut to 255 units, so the
    // pair's low half is dropped along with its high half rather than leaving a lone high half at
    // the end.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    log(QStringLiteral("Location: reverse-geocoding part \"%1\" of %2 characters cut to %3")
            .arg(QLatin1String(name))
            .arg(text.size())
            .arg(length));
    return text.left(length);
}

// The first of the members that holds a non-empty text.
QString firstText(const QJsonObject &object, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QJsonValue value = object.value(QLatin1String(name));
        // A member that is missing, not a string or empty falls through to the next name: with no
        // "city" but a "town", the town is taken.
        if (value.isString() && !value.toString().isEmpty())
            return bounded(value.toString(), name);
    }
    return QString();
}

} // namespace

std::optional<ReGeocode> ReGeocode::fromOpenGeocoderJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue addressValue = root.value(QLatin1String("address"));
    if (!addressValue.isObject())
        return std::nullopt;
    const QJsonObject address = addressValue.toObject();
    ReGeocode found;
    // "display_name" and "name" are read from the root, the other parts from the address object.
    found.formattedAddress = firstText(root, {"display_name"});
    found.country = firstText(address, {"country"});
    found.province = firstText(address, {"state", "province", "region"});
    found.city = firstText(address, {"city", "town", "village", "municipality"});
    found.district = firstText(address, {"city_district", "district", "suburb", "county"});
    found.street = firstText(address, {"road", "pedestrian", "street"});
    found.AOIName = firstText(root, {"name"});
    return found;
}

} // namespace platform
