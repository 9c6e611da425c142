/*
 * Reads codes and decodes pictures in a separate helper process, so that a hang or crash while
 * decoding is confined to that process. A request is a 16-byte head followed by a payload; the
 * head holds four magic bytes and three 32-bit fields in host byte order. An answer is a 32-bit
 * length followed by a QDataStream payload. askHelper takes the one idle helper kept between
 * requests and pings it, or forks a new one over a socketpair. After a full answer the helper is
 * kept idle again; otherwise it is killed and reaped. The file also holds the other side of the
 * format: parsing a request's head and payload, and building code and picture answers.
 */
#include "platform/kits/scanning/CodeReaderProcess.h"

#include "platform/foundation/ChildDescriptors.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

// The first bytes of a request: a picture's pixels, an image file's bytes to read codes from or
// to decode, or a ping.
constexpr char kPixelsMagic[4] = {'Z', 'Q', 'C', 'R'};
constexpr char kFileMagic[4] = {'Z', 'Q', 'C', 'F'};
constexpr char kDecodeMagic[4] = {'Z', 'Q', 'C', 'D'};
constexpr char kPingMagic[4] = {'Z', 'Q', 'C', 'P'};
// Upper bound on the code count accepted in answerOf, so that a nonsense count is refused before
// any code is read.
constexpr int kMostCodes = 16;
// What a decoded picture's answer holds besides its pixels: the head and a colour table.
constexpr qint64 kPictureAnswerHeadBytes = 4096;
// The deepest pixels a decoded picture comes in (16 bits a channel), in bytes.
constexpr qint64 kMostBytesPerPixel = 8;

// The helper's pid and the parent's end of the socketpair; -1 means none.
struct Helper
{
    pid_t pid = -1;
    int socket = -1;
};

// At most one idle helper is kept. The mutex guards the slot for threads that take it or give it
// back concurrently.
std::mutex g_idleMutex;
std::optional<Helper> g_idle;
// Counts successful forks only, and is reported by startedHelpers.
std::atomic_int g_started = 0;

// Sets bit int(type) for each requested type. headOf later refuses a mask with bits at or above
// allTypes().size().
quint32 typeMask(const QList<CodeType> &types)
{
    quint32 mask = 0;
    for (CodeType type : types)
        mask |= 1u << int(type);
    return mask;
}

// What the helper takes from the program's environment: where libraries are, the language, the
// time zone and the sanitizers' options; its log lines go to the program's own log.
std::vector<QByteArray> helperEnvironment()
{
    // Each name includes "=", so a longer variable that merely starts with the same letters does
    // not pass. Locale variables (LC_*) are matched by prefix below.
    static const QByteArrayList passed{"PATH=", "LANG=", "LANGUAGE=", "TZ=", "LD_LIBRARY_PATH=", "QT_LOGGING_RULES=",
                                       "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="};
    std::vector<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (variable.startsWith("LC_")
            || std::any_of(passed.begin(), passed.end(), [&](const QByteArray &name) { return variable.startsWith(name); }))
            environment.push_back(variable);
    }
    environment.push_back("ZANQ_HOME=" + QFile::encodeName(AppContainer::homePath()));
    return environment;
}


// Checks that the program is executable first, so a missing helper is logged here instead of
// forking a child that only exits with 127.
std::optional<Helper> startHelper()
{
    const QByteArray program = QFile::encodeName(CodeReaderProcess::helperProgram());
    if (!QFileInfo(QFile::decodeName(program)).isExecutable()) {
        Log::write(QStringLiteral("Code reader: no helper program at %1").arg(QFile::decodeName(program)));
        return std::nullopt;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        Log::write(QStringLiteral("Code reader: no socket for the helper: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return std::nullopt;
    }
    // The environment and argv are built before fork, because in a multithreaded program the child
    // should not allocate before execve.
    const std::vector<QByteArray> environment = helperEnvironment();
    std::vector<char *> envp;
    for (const QByteArray &variable : environment)
        envp.push_back(const_cast<char *>(variable.constData()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    const pid_t pid = ::fork();
    // In the child, the socket end becomes both stdin and stdout. dup2 does not carry SOCK_CLOEXEC
    // over to the copies, so they survive execve while the originals close. If exec fails, the
    // child exits with 127.
    if (pid == 0) {
        ::dup2(ends[1], STDIN_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        closeInheritedDescriptors();
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    // By now the parent has closed the child's end in either case. Once the child exits, recv
    // returns 0 and the exchange fails instead of waiting.
    if (pid < 0) {
        Log::write(QStringLiteral("Code reader: the helper could not be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(ends[0]);
        return std::nullopt;
    }
    // Non-blocking, so a send or recv after poll never stalls; transferAll retries on EAGAIN.
    ++g_started;
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return Helper{pid, ends[0]};
}

// Kills the helper and then reaps it, retrying waitpid on EINTR so no zombie is left. This blocks
// until the killed child has exited.
void endHelper(const Helper &helper)
{
    ::kill(helper.pid, SIGKILL);
    ::close(helper.socket);
    while (::waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The slot is emptied under the lock, while the liveness check runs outside it. A nonzero WNOHANG
// result means the child already exited and is now reaped, or an error occurred; either way its
// socket is closed and it is discarded.
std::optional<Helper> takeIdleHelper()
{
    std::optional<Helper> helper;
    {
        std::lock_guard lock(g_idleMutex);
        helper = std::exchange(g_idle, std::nullopt);
    }
    if (helper && ::waitpid(helper->pid, nullptr, WNOHANG) != 0) {
        ::close(helper->socket); // ended (and reaped) while idle
        helper.reset();
    }
    return helper;
}

// If another thread already filled the slot, this helper is the surplus one and is ended, so at
// most one helper stays idle.
void keepIdle(const Helper &helper)
{
    std::optional<Helper> surplus;
    {
        std::lock_guard lock(g_idleMutex);
        if (g_idle)
            surplus = helper;
        else
            g_idle = helper;
    }
    // Ended outside the lock, because endHelper blocks in waitpid.
    if (surplus)
        endHelper(*surplus);
}

// Waits for the socket to be ready for the events, asking `stop` in between. False when stopped.
bool waitFor(int socket, short events, const CodeReader::StopCheck &stop)
{
    // Polls in slices of StopCheckMs, so stop is asked at least that often. A poll error other
    // than EINTR returns true, and the following send or recv then reports it.
    for (;;) {
        if (stop && stop())
            return false;
        pollfd ready{socket, events, 0};
        const int count = ::poll(&ready, 1, CodeReaderProcess::StopCheckMs);
        if (count > 0 || (count < 0 && errno != EINTR))
            return true;
    }
}

enum class Exchange { Answered, Stopped, Failed };

// Moves `size` bytes through the socket, `step(done)` moving the next ones (a send or a receive
// answering the bytes moved, or -1); false with the outcome set when stopped or failed.
template <typename Step>
bool transferAll(const Helper &helper, short events, qsizetype size, Step step, const CodeReader::StopCheck &stop,
                 Exchange *outcome)
{
    // EAGAIN and EINTR only lead to another wait. A return of 0, which is end of file on recv, or
    // any other error fails the exchange.
    qsizetype done = 0;
    while (done < size) {
        if (!waitFor(helper.socket, events, stop)) {
            *outcome = Exchange::Stopped;
            return false;
        }
        const ssize_t count = step(done);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0) {
            *outcome = Exchange::Failed;
            return false;
        }
        done += count;
    }
    return true;
}

bool sendAll(const Helper &helper, const QByteArray &bytes, const CodeReader::StopCheck &stop, Exchange *outcome)
{
    return transferAll(helper, POLLOUT, bytes.size(), [&](qsizetype sent) {
        // MSG_NOSIGNAL makes a dead helper show up as an EPIPE error instead of a SIGPIPE that
        // would end the program.
        return ::send(helper.socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    }, stop, outcome);
}

bool receiveExactly(const Helper &helper, char *into, qsizetype size, const CodeReader::StopCheck &stop, Exchange *outcome)
{
    return transferAll(helper, POLLIN, size, [&](qsizetype received) {
        return ::recv(helper.socket, into + received, size_t(size - received), 0);
    }, stop, outcome);
}

// Sends the request and receives the answer's payload, of at most `mostBytes`, which `accept`
// parses; an answer it refuses is nonsense.
Exchange exchange(const Helper &helper, const QByteArray &request, const CodeReader::StopCheck &stop, qint64 mostBytes,
                  const std::function<bool(const QByteArray &payload)> &accept)
{
    Exchange outcome = Exchange::Failed;
    quint32 length = 0;
    // The length arrives raw in host byte order, as answerBytes and pictureAnswerBytes write it.
    if (!sendAll(helper, request, stop, &outcome) || !receiveExactly(helper, reinterpret_cast<char *>(&length), sizeof length, stop, &outcome))
        return outcome;
    // Checked before the payload is allocated, so a nonsense length cannot cause a huge
    // allocation; the helper is then replaced.
    if (length > mostBytes)
        return Exchange::Failed;
    QByteArray payload(qsizetype(length), Qt::Uninitialized);
    if (!receiveExactly(helper, payload.data(), payload.size(), stop, &outcome))
        return outcome;
    // A payload that accept refuses counts as Failed, so askHelper logs and replaces the helper.
    return accept(payload) ? Exchange::Answered : Exchange::Failed;
}

std::function<bool(const QByteArray &)> acceptingCodes(QList<MetadataObject> *codes)
{
    // Writes into codes only when the payload parses as a code answer.
    return [codes](const QByteArray &payload) {
        const std::optional<QList<MetadataObject>> answer = CodeReaderProcess::answerOf(payload);
        if (answer)
            *codes = *answer;
        return answer.has_value();
    };
}

// Whether the kept helper answers a ping within a short wait. A helper that was stopped (or
// hangs) while idle would otherwise take the next request and hold it until its budget.
bool answersPing(const Helper &helper, const CodeReader::StopCheck &stop)
{
    // The ping has its own deadline of PingWaitMs, combined with the caller's stop. Only a valid,
    // empty code list counts as an answer.
    const QDeadlineTimer wait(CodeReaderProcess::PingWaitMs);
    QList<MetadataObject> codes;
    const Exchange outcome = exchange(helper, CodeReaderProcess::pingBytes(), [&] { return wait.hasExpired() || (stop && stop()); },
                                      CodeReaderProcess::MostAnswerBytes, acceptingCodes(&codes));
    return outcome == Exchange::Answered && codes.isEmpty();
}

// An idle helper that still answers, or a new one.
std::optional<Helper> answeringHelper(const CodeReader::StopCheck &stop)
{
    // When the ping fails and the caller has given up meanwhile, no new helper is started;
    // otherwise the failure is logged and a fresh helper is forked.
    std::optional<Helper> helper = takeIdleHelper();
    if (helper && !answersPing(*helper, stop)) {
        endHelper(*helper);
        helper.reset();
        if (stop && stop())
            return std::nullopt; // given up on while it was asked
        Log::write(QStringLiteral("Code reader: the kept helper did not answer; it is replaced"));
    }
    return helper ? helper : startHelper();
}

// Asks the helper and hands its answer to `accept`; false when it was not answered.
bool askHelper(const QByteArray &request, const CodeReader::StopCheck &stop, qint64 mostAnswerBytes,
               const std::function<bool(const QByteArray &payload)> &accept)
{
    // A stopped exchange ends the helper without a log line, since the helper may still be working
    // on the request. Only a helper that gave a full, accepted answer goes back to idle.
    const std::optional<Helper> helper = answeringHelper(stop);
    if (!helper)
        return false;
    const Exchange outcome = exchange(*helper, request, stop, mostAnswerBytes, accept);
    if (outcome == Exchange::Answered) {
        keepIdle(*helper);
        return true;
    }
    if (outcome == Exchange::Failed)
        Log::write(QStringLiteral("Code reader: the helper ended or answered nonsense; it is replaced"));
    endHelper(*helper);
    return false;
}

// Every failure reads as no codes, the same as a picture without a code.
QList<MetadataObject> readThroughHelper(const QByteArray &request, const CodeReader::StopCheck &stop)
{
    QList<MetadataObject> codes;
    if (!askHelper(request, stop, CodeReaderProcess::MostAnswerBytes, acceptingCodes(&codes)))
        return {};
    return codes;
}

// Four magic bytes and three quint32 fields in host byte order, 16 bytes in all.
QByteArray headBytes(const char (&magic)[4], quint32 mask, quint32 first, quint32 second)
{
    const quint32 fields[] = {mask, first, second};
    QByteArray bytes(magic, sizeof magic);
    bytes.append(reinterpret_cast<const char *>(fields), sizeof fields);
    return bytes;
}

// kind has no default and is always set by headOf; bounds is filled only for Decode.
struct RequestHead
{
    enum class Kind { Pixels, File, Decode, Ping } kind;
    quint32 mask = 0;
    quint32 width = 0;
    quint32 height = 0;
    qint64 payloadBytes = 0;
    PictureBounds bounds;
};

// Zero is refused as well as anything above MostPicturePixels.
bool withinMostPixels(quint32 pixels)
{
    return pixels > 0 && pixels <= CodeReader::MostPicturePixels;
}

// The bytes of each line of a picture's pixels on the wire: no padding.
qsizetype lineBytesOf(const QImage &picture)
{
    // Rounds bits up to whole bytes and drops QImage's line padding. For example, width 10 at
    // depth 1 gives (10+7)/8 = 2 bytes, and at depth 32 it gives 40.
    return (qsizetype(picture.width()) * picture.depth() + 7) / 8;
}

// The head's fields when it is a request's head within the budgets: pixels of a picture within
// the pixel budget, a file of at most MostFileBytes to read or to decode within bounds of at most
// MostPicturePixels, or a ping, which carries nothing.
std::optional<RequestHead> headOf(const QByteArray &head)
{
    // The head must be exactly the request head's size; a short or long one is refused.
    if (head.size() != CodeReaderProcess::RequestHeadSize)
        return std::nullopt;
    quint32 fields[3];
    std::memcpy(fields, head.constData() + sizeof kPixelsMagic, sizeof fields);
    const auto [mask, first, second] = fields;
    // With four types, only masks 1 to 15 pass.
    const bool knownTypes = mask != 0 && mask < (1u << CodeReader::allTypes().size());
    const auto magicIs = [&](const char (&magic)[4]) { return std::memcmp(head.constData(), magic, sizeof magic) == 0; };
    if (magicIs(kPixelsMagic)) {
        // The product is taken in 64 bits so two 32-bit fields cannot overflow. For example, 2000
        // × 1000 = 2,000,000 is within PixelBudget, and the payload is then 8,000,000 bytes at 4
        // bytes per pixel.
        const qint64 pixels = qint64(first) * second;
        if (!knownTypes || pixels == 0 || pixels > CodeReader::PixelBudget)
            return std::nullopt;
        return RequestHead{RequestHead::Kind::Pixels, mask, first, second, pixels * 4, {}};
    }
    if (magicIs(kFileMagic)) {
        // For a file, first is the byte count and second must be zero.
        if (!knownTypes || first == 0 || first > CodeReaderProcess::MostFileBytes || second != 0)
            return std::nullopt;
        return RequestHead{RequestHead::Kind::File, mask, 0, 0, first, {}};
    }
    if (magicIs(kDecodeMagic)) {
        // A decode's head: the pixels scaled within, the file's bytes, the most pixels.
        if (!withinMostPixels(mask) || first == 0 || first > CodeReaderProcess::MostFileBytes || !withinMostPixels(second))
            return std::nullopt;
        // The order of the fields matches decodeRequestBytes: mask carries scaledWithin and second
        // carries mostPixels, and they are stored back as {mostPixels, scaledWithin}.
        return RequestHead{RequestHead::Kind::Decode, 0, 0, 0, first, {second, mask}};
    }
    // A ping is valid only when every field is zero.
    if (magicIs(kPingMagic) && mask == 0 && first == 0 && second == 0)
        return RequestHead{RequestHead::Kind::Ping, 0, 0, 0, 0, {}};
    return std::nullopt;
}

} // namespace

QString CodeReaderProcess::helperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Zanq_p_codereader");
}

int CodeReaderProcess::startedHelpers()
{
    return g_started;
}

// A null image or an empty type list answers no codes without touching a helper.
QList<MetadataObject> CodeReaderProcess::read(const QImage &image, const QList<CodeType> &types, const CodeReader::StopCheck &stop)
{
    if (image.isNull() || types.isEmpty())
        return {};
    return readThroughHelper(requestBytes(image, types), stop);
}

QList<MetadataObject> CodeReaderProcess::readFile(const QByteArray &file, const QList<CodeType> &types,
                                                  const CodeReader::StopCheck &stop)
{
    if (file.isEmpty() || types.isEmpty())
        return {};
    // Refused before anything is sent; headOf would refuse such a head anyway.
    if (file.size() > MostFileBytes) {
        Log::write(QStringLiteral("Code reader: a file of %1 bytes is not read").arg(file.size()));
        return {};
    }
    return readThroughHelper(fileRequestBytes(file, types), stop);
}

QImage CodeReaderProcess::decode(const QByteArray &file, const PictureBounds &bounds, const CodeReader::StopCheck &stop, QString *why)
{
    if (file.isEmpty() || file.size() > MostFileBytes) {
        *why = QStringLiteral("a file of %1 bytes is not decoded").arg(file.size());
        return QImage();
    }
    // Both bounds are capped at MostPicturePixels, so the request never exceeds headOf's upper
    // limit.
    const PictureBounds within{qMin(bounds.mostPixels, CodeReader::MostPicturePixels), qMin(bounds.scaledWithin, CodeReader::MostPicturePixels)};
    std::optional<QImage> picture;
    // The answer's size limit follows the capped bound. For example, scaledWithin 2,000,000 allows
    // 4096 + 16,000,000 bytes.
    const bool answered = askHelper(decodeRequestBytes(file, within), stop, mostPictureAnswerBytes(within), [&](const QByteArray &payload) {
        picture = pictureAnswerOf(payload, within, why);
        return picture.has_value();
    });
    // Asking stop again tells a give-up apart from a helper that failed. When the helper answers
    // that there is no picture, this counts as answered: a null image comes back with the helper's
    // reason.
    if (!answered) {
        *why = stop && stop() ? QStringLiteral("given up on") : QStringLiteral("the helper did not answer");
        return QImage();
    }
    return *picture;
}

QByteArray CodeReaderProcess::requestBytes(const QImage &image, const QList<CodeType> &types)
{
    // ARGB32 makes each line exactly width × 4 bytes, which is the payload size that headOf
    // expects for a pixels request.
    const QImage picture = CodeReader::withinPixelBudget(image).convertToFormat(QImage::Format_ARGB32);
    const qsizetype lineBytes = qsizetype(picture.width()) * 4;
    QByteArray bytes = headBytes(kPixelsMagic, typeMask(types), quint32(picture.width()), quint32(picture.height()));
    bytes.reserve(RequestHeadSize + lineBytes * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(picture.constScanLine(y)), lineBytes);
    return bytes;
}

QByteArray CodeReaderProcess::fileRequestBytes(const QByteArray &file, const QList<CodeType> &types)
{
    // The file's byte count goes in the first field; the second stays zero, as headOf requires.
    return headBytes(kFileMagic, typeMask(types), quint32(file.size()), 0) + file;
}

QByteArray CodeReaderProcess::decodeRequestBytes(const QByteArray &file, const PictureBounds &bounds)
{
    // The mask slot carries scaledWithin and the last field carries mostPixels, which is the
    // layout headOf reads back.
    return headBytes(kDecodeMagic, quint32(bounds.scaledWithin), quint32(file.size()), quint32(bounds.mostPixels)) + file;
}

QByteArray CodeReaderProcess::pingBytes()
{
    return headBytes(kPingMagic, 0, 0, 0);
}

// Gives the reading side the payload length for a head before it reads the payload; nullopt for a
// head outside the budgets.
std::optional<qint64> CodeReaderProcess::payloadBytesOf(const QByteArray &head)
{
    const std::optional<RequestHead> parsed = headOf(head);
    if (!parsed)
        return std::nullopt;
    return parsed->payloadBytes;
}

// The payload must be exactly the size the head announced. Types are rebuilt from the mask bits,
// and the pixels are copied line by line into the picture's scan lines.
std::optional<CodeReaderProcess::Request> CodeReaderProcess::requestOf(const QByteArray &head, const QByteArray &payload)
{
    const std::optional<RequestHead> parsed = headOf(head);
    if (!parsed || parsed->payloadBytes != payload.size())
        return std::nullopt;
    Request request;
    for (CodeType type : CodeReader::allTypes()) {
        if (parsed->mask & (1u << int(type)))
            request.types << type;
    }
    switch (parsed->kind) {
    case RequestHead::Kind::Pixels: {
        request.picture = QImage(int(parsed->width), int(parsed->height), QImage::Format_ARGB32);
        const qsizetype lineBytes = qsizetype(parsed->width) * 4;
        for (int y = 0; y < request.picture.height(); ++y)
            std::memcpy(request.picture.scanLine(y), payload.constData() + y * lineBytes, size_t(lineBytes));
        break;
    }
    case RequestHead::Kind::File:
        request.file = payload;
        break;
    case RequestHead::Kind::Decode:
        request.file = payload;
        request.decode = parsed->bounds;
        break;
    // A ping carries no picture, file or types, which leaves an empty request.
    case RequestHead::Kind::Ping:
        break;
    }
    return request;
}

// The count is followed by a (type, text) pair per code, and the payload is prefixed by its length
// in host byte order.
QByteArray CodeReaderProcess::answerBytes(const QList<MetadataObject> &codes)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << qint32(codes.size());
    for (const MetadataObject &code : codes)
        stream << qint32(code.type) << code.stringValue;
    const quint32 length = quint32(payload.size());
    return QByteArray(reinterpret_cast<const char *>(&length), sizeof length) + payload;
}

// The worst case for a picture of scaledWithin pixels at 8 bytes each, plus room for the head and
// colour table.
qint64 CodeReaderProcess::mostPictureAnswerBytes(const PictureBounds &bounds)
{
    return kPictureAnswerHeadBytes + bounds.scaledWithin * kMostBytesPerPixel;
}

// The picture's kind and size, its colour table and then its pixels, line after line; or the
// reason why there is none.
QByteArray CodeReaderProcess::pictureAnswerBytes(const QImage &picture, const QString &why)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << bool(!picture.isNull());
    if (picture.isNull()) {
        // The reason is cut to 1000 characters, so a failure answer stays small.
        stream << why.left(1000);
    } else {
        stream << qint32(picture.format()) << qint32(picture.width()) << qint32(picture.height()) << qint32(picture.colorCount());
        for (QRgb colour : picture.colorTable())
            stream << quint32(colour);
        const qsizetype lineBytes = lineBytesOf(picture);
        payload.reserve(payload.size() + lineBytes * picture.height());
        for (int y = 0; y < picture.height(); ++y)
            payload.append(reinterpret_cast<const char *>(picture.constScanLine(y)), lineBytes);
    }
    const quint32 length = quint32(payload.size());
    return QByteArray(reinterpret_cast<const char *>(&length), sizeof length) + payload;
}

// A failure answer must end right after its reason; it yields a null image with why set, which
// still counts as parsed.
std::optional<QImage> CodeReaderProcess::pictureAnswerOf(const QByteArray &payload, const PictureBounds &bounds, QString *why)
{
    QDataStream stream(payload);
    bool decoded = false;
    stream >> decoded;
    if (!decoded) {
        QString reason;
        stream >> reason;
        if (stream.status() != QDataStream::Ok || !stream.atEnd())
            return std::nullopt;
        *why = reason;
        return QImage();
    }
    qint32 format = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 colourCount = 0;
    stream >> format >> width >> height >> colourCount;
    // Every field is checked before the picture is allocated: the format must be a real QImage
    // format, the size positive and within scaledWithin pixels, and there can be at most 256
    // colours.
    if (stream.status() != QDataStream::Ok || format <= QImage::Format_Invalid || format >= QImage::NImageFormats || width <= 0
        || height <= 0 || qint64(width) * height > bounds.scaledWithin || colourCount < 0 || colourCount > 256)
        return std::nullopt;
    QList<QRgb> colours(colourCount);
    for (QRgb &colour : colours)
        stream >> colour;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    QImage picture(width, height, QImage::Format(format));
    // The depth is capped at 64 bits, the same kMostBytesPerPixel that bounds the answer's size.
    if (picture.isNull() || picture.depth() > kMostBytesPerPixel * 8)
        return std::nullopt;
    const qsizetype lineBytes = lineBytesOf(picture);
    const qint64 at = stream.device()->pos();
    // The remaining bytes must be exactly the unpadded lines. For example, a 100 × 50 ARGB32
    // picture needs 400 × 50 = 20,000 bytes.
    if (payload.size() - at != lineBytes * height)
        return std::nullopt;
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), payload.constData() + at + y * lineBytes, size_t(lineBytes));
    return picture;
}

// Refuses a count outside 0 to kMostCodes, a type outside the known range, a stream error, and any
// bytes left over.
std::optional<QList<MetadataObject>> CodeReaderProcess::answerOf(const QByteArray &payload)
{
    QDataStream stream(payload);
    qint32 count = 0;
    stream >> count;
    if (count < 0 || count > kMostCodes)
        return std::nullopt;
    QList<MetadataObject> codes;
    for (int i = 0; i < count; ++i) {
        qint32 type = -1;
        QString text;
        stream >> type >> text;
        if (type < 0 || type >= CodeReader::allTypes().size())
            return std::nullopt;
        codes.append({CodeType(type), text});
    }
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return codes;
}

} // namespace platform
