#pragma once

class QNetworkAccessManager;

namespace platform {

// The network access manager behind every HttpClient (main thread): connections are pooled
// and cookies go through the shared cookie store.
class NetworkAccess
{
public:
    static QNetworkAccessManager *manager();
};

} // namespace platform
