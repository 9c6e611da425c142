#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The address of a position, as reverse geocoding finds it. A part the geocoder did not give
// is a null text.
struct ReGeocode
{
    QString formattedAddress;
    QString country;
    QString province;
    QString city;
    QString district;
    QString street;
    // The named place (area of interest) at the position.
    QString AOIName;

    // Reads the open geocoder's reverse-lookup JSON object ("display_name", "name" and an
    // "address" object with country, state, city/town/village, city_district/district/suburb/
    // county, road). Nothing when the text is no such object or names no address. A part longer
    // than MaximumPartLength is cut to it, with a log line that names the part and its length.
    static std::optional<ReGeocode> fromOpenGeocoderJson(const QByteArray &json);

    // Real names stay far below these; a geocoder sending more is broken or hostile.
    static constexpr qsizetype MaximumPartLength = 256;
    static constexpr qint64 MaximumReplyBytes = 64 * 1024;
};

} // namespace platform
