#pragma once

#include "platform/foundation/Error.h"
#include "platform/kits/location/Location.h"
#include "platform/kits/location/ReGeocode.h"

#include <QString>
#include <optional>

// The answer a page gets for "getBDLocation": a JSON object text with "code", "msg" and "data".
// Each part of the address and the error's text are cut to ReGeocode::MaximumPartLength.
class LocationAnswer
{
public:
    static QString text(const std::optional<platform::Location> &location,
                        const std::optional<platform::ReGeocode> &regeocode,
                        const std::optional<platform::Error> &error);
    // Country to area of interest run together, "(null)" for a missing part, without blanks.
    static QString address(const std::optional<platform::ReGeocode> &regeocode);
};
