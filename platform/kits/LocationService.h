#pragma once

namespace platform {

// The location service's process-wide settings.
class LocationService
{
public:
    // Location and reverse-geocoding requests go over secure transport only.
    static void setSecureTransportEnabled(bool enabled);
    static bool isSecureTransportEnabled();
};

} // namespace platform
