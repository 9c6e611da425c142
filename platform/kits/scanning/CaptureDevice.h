#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The cameras of the machine and the user's permission to use them.
//
// The permission is kept per user in the container: not determined until the user has been
// asked, then authorised or denied; restricted when the stored setting says so. Asking shows a
// prompt inside the key window once; later requests answer from the stored setting. Answers
// arrive on a background thread, never the main thread.
class CaptureDevice
{
public:
    enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // The largest stored setting read back (it holds one short answer); a larger one, or one that
    // is no regular file, reads as not determined, with a log line.
    static constexpr qint64 kMaximumSettingsBytes = 64 * 1024;

    // Whether the machine has a video input (Qt Multimedia).
    static bool hasVideoDevice();
    // Replaces the machine's answer (nothing: back to the machine's); for settings and tests.
    static void setVideoDevicePresence(std::optional<bool> present);

    static AuthorizationStatus authorizationStatus();
    // Stores a decision as if the user had made it (settings and tests).
    static void setAuthorizationStatus(AuthorizationStatus status);

    static void requestAccessForVideo(std::function<void(bool granted)> handler);

    // The prompt's texts; %1 in the title is the application's display name.
    static QString promptTitle();
    static QString promptMessage();
    static QString promptDenyTitle() { return QStringLiteral("不允许"); }
    static QString promptAllowTitle() { return QStringLiteral("好"); }
};

} // namespace platform
