/*
 * Holds the location service's process-wide switches in atomics, so any thread may set or read
 * them. Privacy counts as agreed only when the notice was reported shown with the privacy text and
 * was also agreed to.
 */
#include "platform/kits/location/LocationService.h"

#include "platform/foundation/TestHooks.h"

#include <atomic>

namespace platform {

namespace {
std::atomic_bool g_secureTransport = false;
std::atomic_bool g_privacyShown = false;
std::atomic_bool g_privacyAgreed = false;

// At static initialisation, registers a test reset that clears both privacy flags and leaves
// secure transport as it was.
const bool g_resettable = [] {
    TestHooks::onReset([] {
        g_privacyShown = false;
        g_privacyAgreed = false;
    });
    return true;
}();
} // namespace

void LocationService::setSecureTransportEnabled(bool enabled) { g_secureTransport = enabled; }
bool LocationService::isSecureTransportEnabled() { return g_secureTransport; }

void LocationService::updatePrivacyShow(bool shown, bool containsPrivacy) { g_privacyShown = shown && containsPrivacy; }
void LocationService::updatePrivacyAgree(bool agreed) { g_privacyAgreed = agreed; }
bool LocationService::isPrivacyAgreed() { return g_privacyShown && g_privacyAgreed; }

} // namespace platform
