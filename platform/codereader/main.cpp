// The code reader's helper: reads QR and bar codes from pictures in a process of its own, so that
// the program can kill a read that runs past its time budget (CodeReaderProcess).
//
//   Zanq_p_codereader
// Standard input and output are one local socket. Each request (code types and a picture's pixels
// or an image file's bytes) is answered by the codes found in the picture, a picture to decode by
// its pixels (or why there are none), a ping by no codes; the
// helper ends when its input ends (at once, even inside a read: the program has gone), or at a
// request that is none. The log goes to standard error.
#include "platform/foundation/Log.h"
#include "platform/kits/images/PictureDecoder.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/CodeReaderProcess.h"

#include <QGuiApplication>

#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBadRequest = 2;
constexpr int kOutputClosed = 3;

// Up to `size` bytes of standard input; fewer only when the input ends.
QByteArray readExactly(qint64 size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 received = 0;
    while (received < size) {
        const ssize_t count = ::read(STDIN_FILENO, bytes.data() + received, size_t(size - received));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        received += count;
    }
    bytes.truncate(qsizetype(received));
    return bytes;
}

bool writeAll(const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

// A read can keep ZXing busy for minutes: once the program has closed its end (it ended, or
// gave up and closed it), nobody waits for the answer.
void endWhenTheProgramHasGone()
{
    std::thread([] {
        pollfd input{STDIN_FILENO, POLLRDHUP, 0};
        while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
}

QList<platform::MetadataObject> codesFor(const platform::CodeReaderProcess::Request &request)
{
    if (request.file.isEmpty())
        return platform::CodeReader::read(request.picture, request.types);
    QString why;
    const QImage picture = platform::CodeReader::pictureOf(request.file, &why);
    if (picture.isNull()) {
        platform::log(QStringLiteral("code reader helper: the picture is not read (%1)").arg(why));
        return {};
    }
    return platform::CodeReader::read(picture, request.types);
}

QByteArray answerTo(const platform::CodeReaderProcess::Request &request)
{
    using platform::CodeReaderProcess;
    if (!request.decode)
        return CodeReaderProcess::answerBytes(codesFor(request));
    QString why;
    const QImage picture = platform::PictureDecoder::decode(request.file, *request.decode, &why);
    if (picture.isNull())
        platform::log(QStringLiteral("code reader helper: the picture is not decoded (%1)").arg(why));
    return CodeReaderProcess::pictureAnswerBytes(picture, why);
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures such as SVG draw with fonts, which need a GUI application; it shows nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zanq_p_codereader"));
    using platform::CodeReaderProcess;
    platform::PictureDecoder::allowMostPixels();
    endWhenTheProgramHasGone();
    for (;;) {
        const QByteArray head = readExactly(CodeReaderProcess::RequestHeadSize);
        if (head.isEmpty())
            return 0;
        const std::optional<qint64> payloadBytes = CodeReaderProcess::payloadBytesOf(head);
        if (!payloadBytes) {
            platform::log(QStringLiteral("code reader helper: a request that is none; ending"));
            return kBadRequest;
        }
        const QByteArray payload = readExactly(*payloadBytes);
        const std::optional<CodeReaderProcess::Request> request = CodeReaderProcess::requestOf(head, payload);
        if (!request)
            return payload.size() < *payloadBytes ? 0 : kBadRequest;
        if (!writeAll(answerTo(*request)))
            return kOutputClosed;
    }
}
