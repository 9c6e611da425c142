#include "platform/net/NetworkAccess.h"

#include "platform/foundation/GlobalQueue.h"
#include "platform/net/SharedCookieJar.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslSocket>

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

void NetworkAccess::prepareInBackground()
{
    GlobalQueue::async([] { QSslSocket::supportsSsl(); });
}

} // namespace platform
