/*
 * Serves images to targets by address from a memory cache, then a disk cache named by the SHA-256
 * of the address, then an HTTP request. Loads of one address share a waiter list in m_waiting, so
 * only the first starts loading. Every byte source goes through one decoding queue, whose result
 * fills both caches and is handed by finish() to each waiter. Tickets in m_latest let only a
 * target's newest load reach it.
 */
#include "platform/kits/images/ImageLoader.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/images/PictureDecodeWorker.h"
#include "platform/net/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

// The memory cache's cost is counted in KiB (costOf), so it holds about 50 MiB of decoded pixels.
constexpr int kMemoryLimitKiB = 50 * 1024;
constexpr double kTimeoutSeconds = 30;
// No picture on a phone screen needs more; a larger one is decoded scaled down.
constexpr qint64 kMostShownPixels = 8'000'000;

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
    // Cost in KiB, at least 1: a 1000 x 1000 picture at 4 bytes a pixel weighs 4,000,000 bytes, or
    // 3906.
    return qMax(1, int(image.sizeInBytes() / 1024));
}

} // namespace

ImageLoader *ImageLoader::shared()
{
    // g_shared is a QPointer, so after the test reset deletes the loader it reads null and a new
    // one is made; the static makes the reset hook register only once.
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
    : QObject(parent), m_decoder(new PictureDecodeWorker(this))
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
    // Tickets grow with every load, so the one kept in m_latest marks a target's newest request.
    Waiter waiter{target, target != nullptr, m_nextTicket++, placeholder, std::move(setImage), std::move(completed)};
    if (target) {
        // Connected once per target: its destruction removes its entry, so m_latest keeps no key
        // for a dead object.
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
    // A memory hit is delivered before loadImage() returns.
    if (const QImage *image = m_memory.object(address)) {
        deliver(waiter, *image, true);
        return;
    }
    // Only the first waiter for an address starts loading; later ones join its list and are served
    // by the same result.
    const bool requested = m_waiting.contains(address);
    m_waiting[address].append(waiter);
    if (!requested)
        startLoading(address);
}

QImage ImageLoader::cachedImage(const QString &address) const
{
    const QImage *image = m_memory.object(address);
    return image ? *image : QImage();
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

void ImageLoader::startLoading(const QString &address)
{
    QByteArray cached;
    if (readDisk(address, &cached))
        decode(address, cached, Source::Disk);
    else
        fetch(address);
}

bool ImageLoader::readDisk(const QString &address, QByteArray *bytes)
{
    const QString path = diskPath(address);
    if (!QFileInfo::exists(path))
        return false;
    // Only what a load could have cached: no larger body is ever written.
    QString why;
    // A file larger than kMaximumImageBytes, or one that cannot be read, is removed and the
    // address is fetched again.
    if (!RegularFile::readAll(path, kMaximumImageBytes, bytes, &why)) {
        Log::write(QStringLiteral("ImageLoader: dropped a cache file for %1 that is not read (%2)").arg(loggable(address), why));
        QFile::remove(path);
        return false;
    }
    return true;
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
        decode(address, response.body, Source::Network);
    });
}

void ImageLoader::decode(const QString &address, const QByteArray &bytes, Source source)
{
    m_decoding.append({address, bytes, source});
    decodeNext();
}

// One picture at a time: the decoding of the others waits its turn, not the main thread.
void ImageLoader::decodeNext()
{
    // The guard matters: starting the worker while it decodes would cancel the decoding in
    // progress. Each finished decoding calls decodeNext() again to take the next in line.
    if (m_decoder->isDecoding() || m_decoding.isEmpty())
        return;
    const Pending next = m_decoding.takeFirst();
    m_decoder->start(next.bytes, {PictureDecoder::MostPixels, kMostShownPixels},
                     [this, next](const QImage &picture, PictureDecodeWorker::Outcome outcome, const QString &why) {
                         decoded(next, picture, outcome, why);
                         decodeNext();
                     });
}

void ImageLoader::decoded(const Pending &pending, const QImage &picture, PictureDecodeWorker::Outcome outcome, const QString &why)
{
    using Outcome = PictureDecodeWorker::Outcome;
    const QString &address = pending.address;
    if (outcome == Outcome::Decoded) {
        // Only network bytes that decoded are written to disk, so the disk cache holds pictures
        // that were read once.
        if (pending.source == Source::Network && !AppContainer::writeFileAtomically(diskPath(address), pending.bytes))
            Log::write(QStringLiteral("ImageLoader: could not cache %1 on disk").arg(loggable(address)));
        m_memory.insert(address, new QImage(picture), costOf(picture));
        finish(address, picture, QString());
        return;
    }
    // A cache file that does not decode or runs over the budget is removed; one refused because
    // the worker was busy is kept. A file with no picture is fetched again, and its waiters stay
    // in m_waiting until that answer.
    if (pending.source == Source::Disk && outcome != Outcome::Refused) {
        // Met again at every start otherwise.
        Log::write(QStringLiteral("ImageLoader: dropped a cache file for %1 that is not decoded (%2)").arg(loggable(address), why));
        QFile::remove(diskPath(address));
        if (outcome == Outcome::NoPicture) {
            fetch(address);
            return;
        }
    }
    finish(address, QImage(), outcome == Outcome::NoPicture ? QStringLiteral("%1 bytes that are no image (%2)").arg(pending.bytes.size()).arg(why) : why);
}

void ImageLoader::finish(const QString &address, const QImage &image, const QString &failure)
{
    if (!failure.isEmpty())
        Log::write(QStringLiteral("ImageLoader: no image from %1: %2; the placeholder stays").arg(loggable(address), failure));
    // take() removes the address from m_waiting, so the next load of it starts a new request.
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
    // A waiter with a target reaches it only while the target lives and its ticket is still the
    // newest; one without a target always does.
    return waiter.target && m_latest.value(waiter.target.data()) == waiter.ticket;
}

void ImageLoader::deliver(const Waiter &waiter, const QImage &image, bool loaded) const
{
    if (!isCurrent(waiter))
        return;
    // The placeholder was set at loadImage(), so setImage runs only for a loaded image; completed
    // hears every outcome.
    if (loaded && waiter.setImage)
        waiter.setImage(image);
    if (waiter.completed)
        waiter.completed(image, loaded);
}

} // namespace platform
