/*
 * Chooses the pictures folder from configuration, the environment or the desktop default, and
 * saves image bytes there unchanged under a fresh name. The bytes are first decoded once with
 * QImageReader, both to refuse non-images and to learn the format that gives the extension.
 */
#include "platform/kits/PhotoAlbum.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace platform {

namespace {

// The image format of the bytes ("png", "jpeg", ...), empty when they make no image.
QString imageFormatOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QString format = QString::fromLatin1(reader.format());
    // A recognised header is not enough: the whole image must decode.
    if (format.isEmpty() || reader.read().isNull())
        return QString();
    return format;
}

QString generatedName(const QString &extension)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::wallMillis());
    const quint32 random = QRandomGenerator::global()->generate();
    // The name joins the wall-clock time as yyyyMMdd_HHmmss with a random 32-bit value as eight
    // zero-padded hex digits, so two saves in one second still differ.
    return QStringLiteral("IMG_%1_%2.%3")
        .arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")))
        .arg(random, 8, 16, QLatin1Char('0'))
        .arg(extension);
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

QString PhotoAlbum::writeImageData(const QByteArray &data)
{
    const QString format = imageFormatOf(data);
    if (format.isEmpty()) {
        Log::write(QStringLiteral("Photo album: refused %1 bytes that are no image").arg(data.size()));
        return QString();
    }
    // Qt calls the format jpeg; files get the jpg extension, other formats keep their own name.
    const QString extension = format == QLatin1String("jpeg") ? QStringLiteral("jpg") : format;
    const QDir dir(folder());
    if (!QDir().mkpath(dir.absolutePath())) {
        Log::write(QStringLiteral("Photo album: cannot make the Pictures folder"));
        return QString();
    }
    // A new name every time: a clash is met by another name, never by overwriting a picture.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QFile file(dir.absoluteFilePath(generatedName(extension)));
        // NewOnly makes open fail when the name exists, so a clash moves on to another name; after
        // five clashes the save gives up.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // A short write removes the partial file and stops, rather than retrying under another
        // name.
        if (file.write(data) != data.size()) {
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

} // namespace platform
