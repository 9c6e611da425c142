/*
 * Decides where chunk parts may be sent and builds their addresses. isAcceptable vets the host the
 * service names against the service's own address. partAddress adds the part's query to an
 * accepted host, and origin cuts any address down to something fit for a log line.
 */
#include "app/web/UploadStorageAddress.h"

#include <QHostAddress>

namespace {

bool isLoopback(const QString &host)
{
    // A name that is not an IP literal gives a null QHostAddress, which is not loopback, so
    // "localhost" is the only name accepted.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool isPlainAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery()
           && !url.hasFragment();
}

bool isLoopbackHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

} // namespace

bool UploadStorageAddress::isAcceptable(const QString &host, const QString &siteURl)
{
    const QUrl url(host, QUrl::StrictMode);
    if (!isPlainAddress(url))
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QUrl site(siteURl, QUrl::StrictMode);
    return site.isValid() && isLoopbackHttp(site) && isLoopbackHttp(url) && url.host() == site.host()
           && url.port(80) == site.port(80);
}

QString UploadStorageAddress::partAddress(const QString &host, qint64 partNumber, const QString &uploadId)
{
    QUrl url(host, QUrl::StrictMode);
    url.setQuery(QStringLiteral("partNumber=") + QString::number(partNumber) + QStringLiteral("&uploadId=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(uploadId)),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString UploadStorageAddress::origin(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("(no address)");
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
