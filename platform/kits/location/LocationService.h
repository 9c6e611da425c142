#pragma once

namespace platform {

// The location service's process-wide settings.
class LocationService
{
public:
    // Location and reverse-geocoding requests go over secure transport only.
    static void setSecureTransportEnabled(bool enabled);
    static bool isSecureTransportEnabled();

    // The privacy notice: whether it has been shown and whether it contains the location
    // service's privacy information, and whether the user has agreed to it. The service
    // locates only after both have been reported.
    static void updatePrivacyShow(bool shown, bool containsPrivacy);
    static void updatePrivacyAgree(bool agreed);
    static bool isPrivacyAgreed();
};

} // namespace platform
