#pragma once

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
// whose scans repeat) keeps its decoder busy as long. A helper that answered is kept for the next
// read, and asked whether it still answers before it gets one.
//
// The helper reads requests on its standard input and writes each answer on its standard
// output, over one local socket: a request is the code types and either a picture's pixels
// (within the reader's pixel budget) or an image file's bytes, or a ping; an answer is its length
// and the codes (none for a ping).
class CodeReaderProcess
{
public:
    struct Request
    {
        QList<CodeType> types;
        QImage picture;  // pixels to read, or
        QByteArray file; // an image file to decode and read; neither: a ping
    };

    // Runs on the calling (worker) thread until the helper answers or `stop` answers true, which
    // is asked at least every StopCheckMs; then the helper is killed and the answer is none. A
    // helper that cannot be started or that fails answers none too, with a log line.
    static QList<MetadataObject> read(const QImage &image, const QList<CodeType> &types = CodeReader::allTypes(),
                                      const CodeReader::StopCheck &stop = {});
    // The same for an image file's bytes (at most MostFileBytes), which the helper decodes.
    static QList<MetadataObject> readFile(const QByteArray &file, const QList<CodeType> &types = CodeReader::allTypes(),
                                          const CodeReader::StopCheck &stop = {});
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
    static QByteArray pingBytes();
    // The payload byte count the head announces, or nothing for a head that is no request.
    static std::optional<qint64> payloadBytesOf(const QByteArray &head);
    static std::optional<Request> requestOf(const QByteArray &head, const QByteArray &payload);
    static QByteArray answerBytes(const QList<MetadataObject> &codes);
    static std::optional<QList<MetadataObject>> answerOf(const QByteArray &payload);
    static constexpr qint64 MostAnswerBytes = 1 << 20;
};

} // namespace platform
