#include "platform/kits/images/PictureFormat.h"

#include <QtEndian>

namespace platform {

namespace {

bool startsWith(const QByteArray &bytes, QByteArrayView signature)
{
    return bytes.startsWith(signature);
}

// "BM", then a header whose size field names one of the known bitmap header versions: two
// letters alone would let any text starting with them through.
bool isBitmap(const QByteArray &bytes)
{
    if (!bytes.startsWith("BM") || bytes.size() < 18)
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes.constData() + 14);
    for (quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (headerSize == known)
            return true;
    }
    return false;
}

} // namespace

QByteArray PictureFormat::sniff(const QByteArray &bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"))
        return "png";
    if (startsWith(bytes, "\xff\xd8\xff"))
        return "jpeg";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return "gif";
    if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    if (isBitmap(bytes))
        return "bmp";
    return QByteArray();
}

QString PictureFormat::mediaType(const QByteArray &format)
{
    return format.isEmpty() ? QString() : QStringLiteral("image/") + QString::fromLatin1(format);
}

} // namespace platform
