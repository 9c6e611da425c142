#pragma once

// Pictures made to keep their decoder busy.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace testsupport {

// A progressive JPEG of a small grey picture whose frame header claims `claimed` pixels and whose
// last scan is repeated: its decoder goes over every block of the claimed size once for each scan,
// for minutes, from a file of a few hundred kilobytes. Empty if the writer made no such file.
inline QByteArray repeatedScansJpeg(const QSize &claimed, int repeats)
{
    QImage grey(64, 48, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(grey))
        return QByteArray();
    qsizetype lastScan = -1;
    qsizetype at = 2; // past the start of image
    while (at + 4 <= jpeg.size() && quint8(jpeg.at(at + 1)) != 0xD9) {
        const quint8 marker = quint8(jpeg.at(at + 1));
        qsizetype next = at + 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xC2) { // the progressive frame header: precision, height, width
            qToBigEndian<quint16>(quint16(claimed.height()), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(claimed.width()), jpeg.data() + at + 7);
        } else if (marker == 0xDA) { // a scan, whose coded data runs to the next marker
            lastScan = at;
            while (next + 1 < jpeg.size() && !(quint8(jpeg.at(next)) == 0xFF && jpeg.at(next + 1) != 0))
                ++next;
        }
        at = next;
    }
    if (lastScan < 0)
        return QByteArray();
    return jpeg.left(at) + jpeg.mid(lastScan, at - lastScan).repeated(repeats) + jpeg.mid(at);
}

} // namespace testsupport
