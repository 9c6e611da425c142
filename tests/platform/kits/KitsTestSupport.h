#pragma once

#include "platform/kits/push/ExtensionHost.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <functional>

namespace kitstest {

// Processes events, due main-queue work included, until the condition holds; blocks between
// events rather than spinning. The deadline only stops a broken case from hanging; nothing here
// measures speed.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 20000)
{
    return testsupport::waitUntil(condition, deadlineMs);
}

// An NMEA sentence with its checksum, without a line end.
inline QByteArray checksummed(const QByteArray &body)
{
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// A small picture as a server would send it.
inline QByteArray pngBytes()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    return png;
}

// The folders the extension hosts' runs left: one for every notification whose media are kept.
inline QStringList extensionRunFolders()
{
    QStringList folders;
    const QDir root(platform::ExtensionHost::foldersRoot());
    for (const QString &host : root.entryList({QStringLiteral("host-*")}, QDir::Dirs))
        for (const QString &run : QDir(root.filePath(host)).entryList({QStringLiteral("run-*")}, QDir::Dirs))
            folders << root.filePath(host + QLatin1Char('/') + run);
    return folders;
}

} // namespace kitstest
