#include "platform/kits/images/ImageLoader.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/net/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

constexpr int kMemoryLimitKiB = 50 * 1024;
constexpr double kTimeoutSeconds = 30;

QPointer<ImageLoader> g_shared;

// The address as it may appear in the log: no user information, no query.
QString loggable(const QString &address)
{
    return QUrl(address).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

int costOf(const QImage &image)
{
    return qMax(1, int(image.sizeInBytes() / 1024));
}

} // namespace

ImageLoader *ImageLoader::shared()
{
    if (!g_shared) {
        g_shared = new ImageLoader;
        static const bool resettable = [] {
            TestHooks::onReset([] { delete g_shared.data(); });
            return true;
        }();
        Q_UNUSED(resettable);
    }
    return g_shared;
}

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
{
    m_memory.setMaxCost(kMemoryLimitKiB);
}

ImageLoader::~ImageLoader() = default;

QString ImageLoader::cacheDirectory()
{
    return AppContainer::directory(QStringLiteral("Library/Caches/images"));
}

QString ImageLoader::diskPath(const QString &address)
{
    const QByteArray name = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex();
    return cacheDirectory() + QLatin1Char('/') + QString::fromLatin1(name);
}

void ImageLoader::loadImage(QObject *target, const QString &address, const QImage &placeholder, Setter setImage,
                            Completion completed)
{
    Waiter waiter{target, target != nullptr, m_nextTicket++, placeholder, std::move(setImage), std::move(completed)};
    if (target) {
        if (!m_latest.contains(target))
            connect(target, &QObject::destroyed, this, [this, target] { m_latest.remove(target); });
        m_latest.insert(target, waiter.ticket);
    }
    if (waiter.setImage)
        waiter.setImage(placeholder);

    if (!isWebAddress(address)) {
        Log::write(QStringLiteral("ImageLoader: refused address \"%1\" (not http or https)").arg(loggable(address)));
        deliver(waiter, placeholder, false);
        return;
    }
    const QImage cached = cachedImage(address);
    if (!cached.isNull()) {
        deliver(waiter, cached, true);
        return;
    }
    const bool requested = m_waiting.contains(address);
    m_waiting[address].append(waiter);
    if (!requested)
        fetch(address);
}

QImage ImageLoader::cachedImage(const QString &address)
{
    if (const QImage *image = m_memory.object(address))
        return *image;
    const QImage fromDisk = readDisk(address);
    if (!fromDisk.isNull())
        m_memory.insert(address, new QImage(fromDisk), costOf(fromDisk));
    return fromDisk;
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

QImage ImageLoader::readDisk(const QString &address)
{
    const QString path = diskPath(address);
    if (!QFileInfo::exists(path))
        return QImage();
    // Only what a load could have cached: no larger body is ever written.
    QByteArray bytes;
    QString why;
    if (!RegularFile::readAll(path, kMaximumImageBytes, &bytes, &why)) {
        Log::write(QStringLiteral("ImageLoader: dropped a cache file for %1 that is not read (%2)").arg(loggable(address), why));
        QFile::remove(path);
        return QImage();
    }
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        Log::write(QStringLiteral("ImageLoader: dropped an unreadable cache file for %1").arg(loggable(address)));
        QFile::remove(path);
    }
    return image;
}

void ImageLoader::fetch(const QString &address)
{
    auto *client = new HttpClient(this);
    client->setTimeoutInterval(kTimeoutSeconds);
    client->setMaximumBodySize(kMaximumImageBytes);
    client->GET(address, {}, [this, client, address](const HttpResponse &response, const HttpError &error) {
        client->deleteLater();
        if (error.isError()) {
            finish(address, QImage(), QStringLiteral("%1 (%2)").arg(error.description).arg(response.statusCode));
            return;
        }
        const QImage image = QImage::fromData(response.body);
        if (image.isNull()) {
            finish(address, QImage(), QStringLiteral("%1 bytes that are no image").arg(response.body.size()));
            return;
        }
        if (!AppContainer::writeFileAtomically(diskPath(address), response.body))
            Log::write(QStringLiteral("ImageLoader: could not cache %1 on disk").arg(loggable(address)));
        m_memory.insert(address, new QImage(image), costOf(image));
        finish(address, image, QString());
    });
}

void ImageLoader::finish(const QString &address, const QImage &image, const QString &failure)
{
    if (!failure.isEmpty())
        Log::write(QStringLiteral("ImageLoader: no image from %1: %2; the placeholder stays").arg(loggable(address), failure));
    const QList<Waiter> waiters = m_waiting.take(address);
    for (const Waiter &waiter : waiters) {
        if (image.isNull())
            deliver(waiter, waiter.placeholder, false);
        else
            deliver(waiter, image, true);
    }
}

bool ImageLoader::isCurrent(const Waiter &waiter) const
{
    if (!waiter.hasTarget)
        return true;
    return waiter.target && m_latest.value(waiter.target.data()) == waiter.ticket;
}

void ImageLoader::deliver(const Waiter &waiter, const QImage &image, bool loaded) const
{
    if (!isCurrent(waiter))
        return;
    if (loaded && waiter.setImage)
        waiter.setImage(image);
    if (waiter.completed)
        waiter.completed(image, loaded);
}

} // namespace platform
