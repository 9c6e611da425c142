#include "platform/kits/album/PhotoAlbum.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/images/PictureDecodeWorker.h"
#include "platform/kits/images/PictureDecoder.h"
#include "platform/kits/images/PictureFormat.h"
#include "platform/kits/scanning/CodeReaderProcess.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

// Moves a file to a name that nothing holds yet, in the same folder; false with errno set when the
// name is taken or the move failed. A file system that cannot rename without replacing gets a
// second link to the file, whose first name is then removed.
bool movedWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

// The picture's pixels alone, sharing the picture's memory: the reader hands on the text fields it
// met (a JPEG's comment, PNG text chunks) as image text, which the writer would write again, and
// the resolution and colour profile the bytes named (the decoder has turned the pixels into sRGB).
QImage pixelsOf(QImage &picture)
{
    QImage pixels(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format());
    pixels.setColorTable(picture.colorTable());
    return pixels;
}

void refusedAsNoPicture(const QByteArray &data)
{
    Log::write(QStringLiteral("Photo album: refused %1 bytes that are no image (no PNG, JPEG, GIF, WebP or BMP picture)").arg(data.size()));
}

void refusedAsUndecoded(const QByteArray &format, const QString &why)
{
    Log::write(QStringLiteral("Photo album: refused a %1 picture (%2); nothing was saved").arg(QString::fromLatin1(format), why));
}

// Writes the bytes under a hidden name in the folder and then gives them a new generated name
// there, never overwriting a picture: no viewer of the folder, and no kill in between, ever sees
// a picture that is not all written. The file's path, or empty when nothing was written.
QString writtenUnderNewName(const QDir &dir, const QByteArray &bytes, const QString &extension)
{
    QFile hidden(dir.absoluteFilePath(QStringLiteral(".") + generatedName(QStringLiteral("part"))));
    if (!hidden.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const bool written = hidden.write(bytes) == bytes.size() && hidden.flush() && ::fsync(hidden.handle()) == 0;
    hidden.close();
    QString path;
    // A clash is met by another name.
    for (int attempt = 0; written && path.isEmpty() && attempt < 5; ++attempt) {
        const QString candidate = dir.absoluteFilePath(generatedName(extension));
        if (movedWithoutReplacing(hidden.fileName(), candidate))
            path = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (path.isEmpty())
        hidden.remove();
    return path;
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
        refusedAsNoPicture(data);
        return QByteArray();
    }
    QString why;
    QImage picture = PictureDecoder::decode(data, {PixelBudget, PixelBudget}, &why);
    if (picture.isNull()) {
        refusedAsUndecoded(format, why);
        return QByteArray();
    }
    return encoded(picture, format, extension);
}

QByteArray PhotoAlbum::encoded(QImage picture, const QByteArray &format, QString *extension)
{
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
    const QByteArray format = PictureFormat::sniff(data);
    if (format.isEmpty()) {
        refusedAsNoPicture(data);
        return QString();
    }
    QString why;
    const QImage picture = CodeReaderProcess::decode(data, {PixelBudget, PixelBudget}, {}, &why);
    if (picture.isNull()) {
        refusedAsUndecoded(format, why);
        return QString();
    }
    return writePicture(picture, format);
}

QString PhotoAlbum::writePicture(const QImage &picture, const QByteArray &format)
{
    QString extension;
    const QByteArray bytes = encoded(picture, format, &extension);
    if (bytes.isEmpty())
        return QString();
    const QDir dir(folder());
    if (!QDir().mkpath(dir.absolutePath())) {
        Log::write(QStringLiteral("Photo album: cannot make the Pictures folder"));
        return QString();
    }
    const QString path = writtenUnderNewName(dir, bytes, extension);
    if (path.isEmpty())
        Log::write(QStringLiteral("Photo album: could not write the picture"));
    else
        Log::write(QStringLiteral("Photo album: saved a picture as %1").arg(QFileInfo(path).fileName()));
    return path;
}

void PhotoAlbum::saveImageData(const QByteArray &data, QObject *context, std::function<void(const QString &)> saved)
{
    QPointer<QObject> receiver(context);
    const auto answer = [receiver, saved = std::move(saved)](const QString &path) {
        MainQueue::async([receiver, saved, path] {
            if (receiver && saved)
                saved(path);
        });
    };
    const QByteArray format = PictureFormat::sniff(data);
    if (format.isEmpty()) {
        refusedAsNoPicture(data);
        answer(QString());
        return;
    }
    // Gone with the context, which ends its decoding; without one it lives until it answers.
    auto *decoder = new PictureDecodeWorker(context);
    decoder->start(data, {PixelBudget, PixelBudget},
                   [decoder, format, answer](const QImage &picture, PictureDecodeWorker::Outcome, const QString &why) {
                       decoder->deleteLater();
                       // Encoding a large picture takes seconds too; the pixels are ours by now.
                       GlobalQueue::async([picture, format, why, answer] {
                           if (picture.isNull())
                               refusedAsUndecoded(format, why);
                           answer(picture.isNull() ? QString() : writePicture(picture, format));
                       });
                   });
}

} // namespace platform
