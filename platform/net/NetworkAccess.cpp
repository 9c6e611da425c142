#include "platform/net/NetworkAccess.h"

#include "platform/net/SharedCookieJar.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace platform {

QNetworkAccessManager *NetworkAccess::manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setCookieJar(new SharedCookieJar(shared));
    }
    return shared;
}

} // namespace platform
