#pragma once

#include <QString>

namespace platform {

class AlbumManager;

// Told, on the main thread, how reading a code from a chosen picture ended.
class AlbumManagerDelegate
{
public:
    virtual ~AlbumManagerDelegate() = default;
    virtual void albumManagerDidCancelPicking(AlbumManager *manager) = 0;
    virtual void albumManagerDidReadQRCode(AlbumManager *manager, const QString &result) = 0;
    virtual void albumManagerDidFindNoQRCode(AlbumManager *manager) = 0;
};

} // namespace platform
