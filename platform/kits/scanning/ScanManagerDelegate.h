#pragma once

#include "platform/kits/scanning/MetadataObject.h"

namespace platform {

class ScanManager;

// Told, on the main thread, about the codes found in a camera picture and the picture's
// brightness.
class ScanManagerDelegate
{
public:
    virtual ~ScanManagerDelegate() = default;
    virtual void scanManagerDidOutputMetadataObjects(ScanManager *manager, const QList<MetadataObject> &objects) = 0;
    virtual void scanManagerBrightnessValue(ScanManager *manager, double brightness)
    {
        static_cast<void>(manager);
        static_cast<void>(brightness);
    }
};

} // namespace platform
