#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The device's identifier for the application's vendor: a UUID in its standard 36-character
// upper-case form, made on first use and kept in the container (Library/VendorIdentifier), so
// it stays the same across runs until the container is removed.
class VendorIdentifier
{
public:
    // The largest file read back: a UUID's 36 characters and room for white space around them.
    static constexpr qint64 kMaximumFileBytes = 1024;

    static QString identifierForVendor();
};

} // namespace platform
