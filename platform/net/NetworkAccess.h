#pragma once

class QNetworkAccessManager;

namespace platform {

// The network access manager behind every HttpClient (main thread): connections are pooled
// and cookies go through the shared cookie store.
class NetworkAccess
{
public:
    static QNetworkAccessManager *manager();
    // Loads the TLS library on a background thread. Qt loads it for the first request of any
    // kind, which otherwise costs the main thread tens of milliseconds while a start-up is still
    // building its first screen.
    static void prepareInBackground();
};

} // namespace platform
