#pragma once

#include <QString>

namespace platform {

// The device's identifier for the application's vendor: a UUID in its standard 36-character
// upper-case form, made on first use and kept in the container (Library/VendorIdentifier), so
// it stays the same across runs until the container is removed.
class VendorIdentifier
{
public:
    static QString identifierForVendor();
};

} // namespace platform
