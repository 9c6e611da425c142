#pragma once

#include "platform/kits/images/PictureDecodeWorker.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

// Loads images from http(s) addresses for any object that shows one, through a setter callback.
// The placeholder is shown at once; the image replaces it when it is found in the memory cache,
// in the disk cache (<container>/Library/Caches/images, one file per address) or on the network.
// A failed load (bad address, transport error, status outside 2xx, a body over 10 MB, data that
// is no image) keeps the placeholder and is logged; nothing is cached for it.
//
// Pictures are decoded in the code reader's helper process, one at a time, within a time budget
// (PictureDecodeWorker), scaled down to at most 8 megapixels; one over 64 megapixels is refused.
// A picture given up on at the budget is not loaded, and a cached copy that is given up on or
// does not decode is dropped (one that does not decode is loaded again).
//
// Everything is reported on the main thread. Only the latest load of a target may set its
// image, and nothing is set on a target that has been destroyed. One network request serves
// every target waiting for the same address.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Setter = std::function<void(const QImage &image)>;
    // image: what the target shows now; loaded: whether it is the address's image.
    using Completion = std::function<void(const QImage &image, bool loaded)>;

    // The largest body loaded (no image on a phone screen needs more; larger ones are refused
    // before they are all read), and so the largest cache file read back.
    static constexpr qint64 kMaximumImageBytes = 10 * 1024 * 1024;

    static ImageLoader *shared();

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    void loadImage(QObject *target, const QString &address, const QImage &placeholder, Setter setImage,
                   Completion completed = {});

    // The image of an address in the memory cache; null when none.
    QImage cachedImage(const QString &address) const;
    void clearMemory();

    static QString cacheDirectory();

private:
    struct Waiter
    {
        QPointer<QObject> target;
        bool hasTarget = false;
        quint64 ticket = 0;
        QImage placeholder;
        Setter setImage;
        Completion completed;
    };

    enum class Source { Disk, Network };
    struct Pending
    {
        QString address;
        QByteArray bytes;
        Source source = Source::Network;
    };

    void startLoading(const QString &address);
    bool readDisk(const QString &address, QByteArray *bytes);
    void fetch(const QString &address);
    void decode(const QString &address, const QByteArray &bytes, Source source);
    void decodeNext();
    void decoded(const Pending &pending, const QImage &picture, PictureDecodeWorker::Outcome outcome, const QString &why);
    void finish(const QString &address, const QImage &image, const QString &failure);
    bool isCurrent(const Waiter &waiter) const;
    void deliver(const Waiter &waiter, const QImage &image, bool loaded) const;
    static QString diskPath(const QString &address);

    QCache<QString, QImage> m_memory;
    PictureDecodeWorker *m_decoder = nullptr;
    QList<Pending> m_decoding;
    QHash<QString, QList<Waiter>> m_waiting;
    QHash<QObject *, quint64> m_latest;
    quint64 m_nextTicket = 1;
};

} // namespace platform
