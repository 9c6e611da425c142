#pragma once

namespace platform {

class Error;
class LocationManager;

// Hears about a location manager's failures outside a one-shot request. Every method has an
// empty default.
class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidFailWithError(LocationManager *manager, const Error &error)
    {
        static_cast<void>(manager);
        static_cast<void>(error);
    }
};

} // namespace platform
