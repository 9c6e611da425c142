/*
 * Keeps the secure-transport flag in one process-wide variable, off until set.
 */
#include "platform/kits/LocationService.h"

namespace platform {

namespace {
bool g_secureTransport = false;
}

void LocationService::setSecureTransportEnabled(bool enabled) { g_secureTransport = enabled; }
bool LocationService::isSecureTransportEnabled() { return g_secureTransport; }

} // namespace platform
