#pragma once

#include <QDateTime>

namespace platform {

// A position fix: degrees, and the horizontal accuracy in metres (negative when unknown, never NaN).
struct Location
{
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1;
    QDateTime timestamp;
};

} // namespace platform
