#include "platform/net/NetworkAccess.h"

#include "platform/foundation/GlobalQueue.h"
#include "platform/net/SharedCookieJar.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>

namespace platform {

QNetworkAccessManager *NetworkAccess::manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setCookieJar(new SharedCookieJar(shared));
        // A redirect is followed within the origin of the request only: Qt takes every header
        // field of the request along to the new address, Authorization and the cookies of the
        // first host included, and a 307 or 308 sends the body there again. (HttpClient judges
        // each hop itself; this holds for the requests made on the manager directly.)
        shared->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return shared;
}

void NetworkAccess::prepareInBackground()
{
    GlobalQueue::async([] { QSslSocket::supportsSsl(); });
}

} // namespace platform
