#include "platform/kits/album/PhotoAlbum.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/images/PictureFormat.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace platform {

namespace {

// The quality of re-encoded pictures in lossy formats (100 keeps WebP lossless).
int qualityFor(const QByteArray &format)
{
    if (format == "jpeg")
        return 95;
    if (format == "webp")
        return 100;
    return -1;
}

QString generatedName(const QString &extension)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::wallMillis());
    const quint32 random = QRandomGenerator::global()->generate();
    return QStringLiteral("IMG_%1_%2.%3")
        .arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")))
        .arg(random, 8, 16, QLatin1Char('0'))
        .arg(extension);
}

// The picture's pixels alone, sharing the picture's memory: the reader hands on the text fields it
// met (a JPEG's comment, PNG text chunks) as image text, which the writer would write again, and
// the resolution and colour profile the bytes named. Pixels in a colour space other than sRGB are
// turned into sRGB first, so that they look the same without their profile.
QImage pixelsOf(QImage &picture)
{
    if (picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace(QColorSpace::SRgb))
        picture.convertToColorSpace(QColorSpace::SRgb);
    QImage pixels(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format());
    pixels.setColorTable(picture.colorTable());
    return pixels;
}

} // namespace

QString PhotoAlbum::folder()
{
    const QString configured = Configuration::instance().string(QStringLiteral("picturesFolder"));
    if (!configured.isEmpty())
        return configured;
    const QString fromEnvironment = qEnvironmentVariable("XDG_PICTURES_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QByteArray PhotoAlbum::reencoded(const QByteArray &data, QString *extension)
{
    const QByteArray format = PictureFormat::sniff(data);
    if (format.isEmpty()) {
        Log::write(QStringLiteral("Photo album: refused %1 bytes that are no image (no PNG, JPEG, GIF, WebP or BMP picture)").arg(data.size()));
        return QByteArray();
    }
    QBuffer input;
    input.setData(data);
    QImageReader reader(&input, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        Log::write(QStringLiteral("Photo album: refused a %1 picture whose size cannot be read").arg(QString::fromLatin1(format)));
        return QByteArray();
    }
    if (qint64(size.width()) * size.height() > PixelBudget) {
        Log::write(QStringLiteral("Photo album: refused a %1 picture of %2 x %3 pixels")
                       .arg(QString::fromLatin1(format)).arg(size.width()).arg(size.height()));
        return QByteArray();
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        Log::write(QStringLiteral("Photo album: refused a %1 picture that does not decode (%2)")
                       .arg(QString::fromLatin1(format), reader.errorString()));
        return QByteArray();
    }
    const QByteArray written = QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray("png");
    QByteArray bytes;
    QBuffer output(&bytes);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, written);
    writer.setQuality(qualityFor(written));
    if (!writer.write(pixelsOf(picture))) {
        Log::write(QStringLiteral("Photo album: the picture could not be encoded (%1)").arg(writer.errorString()));
        return QByteArray();
    }
    if (extension)
        *extension = written == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(written);
    return bytes;
}

QString PhotoAlbum::writeImageData(const QByteArray &data)
{
    QString extension;
    const QByteArray picture = reencoded(data, &extension);
    if (picture.isEmpty())
        return QString();
    const QDir dir(folder());
    if (!QDir().mkpath(dir.absolutePath())) {
        Log::write(QStringLiteral("Photo album: cannot make the Pictures folder"));
        return QString();
    }
    // A new name every time: a clash is met by another name, never by overwriting a picture.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QFile file(dir.absoluteFilePath(generatedName(extension)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(picture) != picture.size()) {
            file.remove();
            break;
        }
        file.close();
        Log::write(QStringLiteral("Photo album: saved a picture as %1").arg(QFileInfo(file).fileName()));
        return file.fileName();
    }
    Log::write(QStringLiteral("Photo album: could not write the picture"));
    return QString();
}

void PhotoAlbum::saveImageData(const QByteArray &data, QObject *context, std::function<void(const QString &)> saved)
{
    QPointer<QObject> receiver(context);
    GlobalQueue::async([data, receiver, saved = std::move(saved)] {
        const QString path = writeImageData(data);
        MainQueue::async([receiver, saved, path] {
            if (receiver && saved)
                saved(path);
        });
    });
}

} // namespace platform
