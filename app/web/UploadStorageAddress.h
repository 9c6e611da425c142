#pragma once

#include <QString>
#include <QUrl>

// Where the parts of a chunked upload go: the object-storage address that the file service
// names in its check-file reply. The parts carry the service's signature in their Authorization
// header, so the address is taken only over https, or at the file service's own origin when that
// is plain http on this machine (a local service). An address with user information, a query or
// a fragment is refused as well: the part's own query is added here.
class UploadStorageAddress
{
public:
    static bool isAcceptable(const QString &host, const QString &siteURl);
    // host?partNumber=<n>&uploadId=<id>, every value percent-encoded.
    static QString partAddress(const QString &host, qint64 partNumber, const QString &uploadId);
    // scheme://host:port of an address, for log lines (no path or query, which may carry secrets).
    static QString origin(const QString &address);
};
