#pragma once

#include "platform/kits/images/PictureDecoder.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/MetadataObject.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace platform {

// Reads codes (CodeReader) in a helper process, Zanq_p_codereader next to the program, so that a
// read that is given up on really ends: ZXing cannot be interrupted inside a pass, and some
// pictures (many finder patterns) keep one pass busy for minutes; the process is killed instead.
// Image files are decoded there too, for the same reason: a crafted file (a progressive JPEG
// whose scans repeat) keeps its decoder busy as long; so every picture from outside is decoded
// there (decode()), also one that is not read for codes. A helper that answered is kept for the
// next request, and asked whether it still answers before it gets one.
//
// The helper reads requests on its standard input and writes each answer on its standard
// output, over one local socket: a request is the code types and either a picture's pixels
// (within the reader's pixel budget) or an image file's bytes, or an image file's bytes to decode
// within bounds, or a ping; an answer is its length and the codes (none for a ping), or the
// decoded picture's pixels or why there is none.
class CodeReaderProcess
{
public:
    struct Request
    {
        QList<CodeType> types;
        QImage picture;  // pixels to read, or
        QByteArray file; // an image file to decode and read; neither: a ping
        std::optional<PictureBounds> decode; // set: the file is decoded and answered, not read
    };

    // Runs on the calling (worker) thread until the helper answers or `stop` answers true, which
    // is asked at least every StopCheckMs; then the helper is killed and the answer is none. A
    // helper that cannot be started or that fails answers none too, with a log line.
    static QList<MetadataObject> read(const QImage &image, const QList<CodeType> &types = CodeReader::allTypes(),
                                      const CodeReader::StopCheck &stop = {});
    // The same for an image file's bytes (at most MostFileBytes), which the helper decodes.
    static QList<MetadataObject> readFile(const QByteArray &file, const QList<CodeType> &types = CodeReader::allTypes(),
                                          const CodeReader::StopCheck &stop = {});
    // The picture of an image file's bytes (at most MostFileBytes), decoded by the helper within
    // the bounds (PictureDecoder::decode; bounds over MostPicturePixels are cut to it), under the
    // same `stop`. Null with the reason when there is none, the read was stopped or the helper failed.
    static QImage decode(const QByteArray &file, const PictureBounds &bounds, const CodeReader::StopCheck &stop, QString *why);
    static QString helperProgram();
    // Helpers started since the program started (tests see that a killed one is replaced).
    static int startedHelpers();

    static constexpr int StopCheckMs = 50;
    // How long a kept helper has to answer a ping before it is replaced: one that was stopped
    // or hangs would otherwise hold the next read until its budget.
    static constexpr int PingWaitMs = 1000;
    // The largest image file read: a photo from any camera, with room.
    static constexpr qint64 MostFileBytes = 64 * 1024 * 1024;

    // The wire format, shared with the helper. A request's head is a fixed size; its payload
    // (pixels or file bytes) follows.
    static constexpr int RequestHeadSize = 16;
    static QByteArray requestBytes(const QImage &image, const QList<CodeType> &types);
    static QByteArray fileRequestBytes(const QByteArray &file, const QList<CodeType> &types);
    static QByteArray decodeRequestBytes(const QByteArray &file, const PictureBounds &bounds);
    static QByteArray pingBytes();
    // The payload byte count the head announces, or nothing for a head that is no request.
    static std::optional<qint64> payloadBytesOf(const QByteArray &head);
    static std::optional<Request> requestOf(const QByteArray &head, const QByteArray &payload);
    static QByteArray answerBytes(const QList<MetadataObject> &codes);
    static std::optional<QList<MetadataObject>> answerOf(const QByteArray &payload);
    static constexpr qint64 MostAnswerBytes = 1 << 20;
    // A decode's answer, with its length first: the picture's pixels alone, or why there is none.
    static QByteArray pictureAnswerBytes(const QImage &picture, const QString &why);
    // The picture of an answer's payload (null with the reason when there is none); nothing for a
    // payload that is no such answer or holds a picture over the bounds.
    static std::optional<QImage> pictureAnswerOf(const QByteArray &payload, const PictureBounds &bounds, QString *why);
    // The largest answer to a decode within the bounds.
    static qint64 mostPictureAnswerBytes(const PictureBounds &bounds);
};

} // namespace platform
