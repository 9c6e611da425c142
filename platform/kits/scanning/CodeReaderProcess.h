#pragma once

#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/MetadataObject.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace platform {

// Reads codes (CodeReader) in a helper process, Zanq_p_codereader next to the program (the
// configuration's "codeReaderHost" names another), so that a read that is given up on really
// ends: ZXing cannot be interrupted inside a pass, and some pictures (many finder patterns) keep
// one pass busy for minutes; the process is killed instead. A helper that answered is kept for
// the next read.
//
// The helper reads requests on its standard input and writes each answer on its standard
// output, over one local socket: a request is the code types and the picture's pixels (within
// the reader's pixel budget); an answer is its length and the codes.
class CodeReaderProcess
{
public:
    struct Request
    {
        QList<CodeType> types;
        QImage picture;
    };

    // Runs on the calling (worker) thread until the helper answers or `stop` answers true, which
    // is asked at least every StopCheckMs; then the helper is killed and the answer is none. A
    // helper that cannot be started or that fails answers none too, with a log line.
    static QList<MetadataObject> read(const QImage &image, const QList<CodeType> &types = CodeReader::allTypes(),
                                      const CodeReader::StopCheck &stop = {});
    static QString helperProgram();
    // Helpers started since the program started (tests see that a killed one is replaced).
    static int startedHelpers();

    static constexpr int StopCheckMs = 50;

    // The wire format, shared with the helper. A request's head is a fixed size; its pixels follow.
    static constexpr int RequestHeadSize = 16;
    static QByteArray requestBytes(const QImage &image, const QList<CodeType> &types);
    // The pixel byte count the head announces, or nothing for a head that is no request.
    static std::optional<qint64> pixelBytesOf(const QByteArray &head);
    static std::optional<Request> requestOf(const QByteArray &head, const QByteArray &pixels);
    static QByteArray answerBytes(const QList<MetadataObject> &codes);
    static std::optional<QList<MetadataObject>> answerOf(const QByteArray &payload);
    static constexpr qint64 MostAnswerBytes = 1 << 20;
};

} // namespace platform
