#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/UserNotificationCenter.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using testsupport::CannedReply;
using testsupport::ReceivedRequest;
using testsupport::TestHttpServer;

namespace {

// The gateway: registration and badge answered as canned replies, the event stream kept open on
// its socket so that the test can write events into it.
class Gateway : public TestHttpServer
{
public:
    Gateway()
    {
        setHandler([this](const ReceivedRequest &request) {
            if (request.path() == "/register")
                return CannedReply::json(R"({"clientId":"cid-1"})");
            if (request.path() == "/photo.png")
                return CannedReply{200, "image/png", kitstest::pngBytes(), {}, false};
            if (request.path() == "/stream")
                return CannedReply{streamStatus, "text/plain", "unknown client", {}, streamStatus == 200 || streamBodyEndless};
            return CannedReply::json("{}");
        });
    }

    void send(const QByteArray &bytes)
    {
        ASSERT_TRUE(stream);
        stream->write(bytes);
        stream->flush();
    }
    void closeStream() { stream->disconnectFromHost(); }
    // Writes `line` into the open stream again and again, as fast as it goes out, until the
    // client drops the connection. It gives up after 64 MiB, so that a client that never drops
    // it fails the test rather than exhausting the machine. Returns what it has written so far.
    std::shared_ptr<qint64> flood(const QByteArray &line)
    {
        auto written = std::make_shared<qint64>(0);
        EXPECT_TRUE(stream);
        if (!stream)
            return written;
        QTcpSocket *socket = stream;
        const QByteArray chunk = line.repeated(qMax<qsizetype>(1, 64 * 1024 / line.size()));
        auto more = [socket, chunk, written] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0 && *written < 64 << 20)
                *written += socket->write(chunk);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return written;
    }
    QList<ReceivedRequest> requestsTo(const QString &path) const
    {
        QList<ReceivedRequest> found;
        for (const ReceivedRequest &request : requests())
            if (request.path() == path)
                found << request;
        return found;
    }

    int streamStatus = 200;
    // Any status but 200 comes with a body that never ends (an error page the gateway keeps
    // writing).
    bool streamBodyEndless = false;
    QPointer<QTcpSocket> stream;
    std::shared_ptr<qint64> endlessBodyWritten;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        TestHttpServer::handleRequest(request, socket);
        if (requests().last().path() != "/stream")
            return true;
        if (streamStatus == 200) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                          "Connection: close\r\n\r\n: open\n\n");
            stream = socket;
        } else if (streamBodyEndless) {
            socket->write("HTTP/1.1 " + QByteArray::number(streamStatus) + " Refused\r\nContent-Type: text/html\r\n"
                          "Connection: close\r\n\r\n");
            stream = socket;
            endlessBodyWritten = flood("<p>try again later</p>\n");
        }
        return true;
    }
};

// The process's resident memory and its peak since resetPeakMemory(), in KiB.
qint64 memoryFigureKiB(const QByteArray &name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
bool resetPeakMemory()
{
    QFile clearRefs("/proc/self/clear_refs");
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Writes into the gateway's side of a stream from a thread of its own, as fast as the connection
// takes it, so that the gateway writes while the client works: `head`, then `body` again and
// again until `limit` bytes went out or the client closed the connection, then `tail`.
class ThreadedFlood
{
public:
    ThreadedFlood(QTcpSocket *stream, const QByteArray &head, const QByteArray &body, qint64 limit, const QByteArray &tail = {})
        : m_socket(::dup(int(stream->socketDescriptor())))
    {
        m_thread = std::thread([=, this] {
            bool open = writeAll(head);
            while (open && m_written < limit)
                open = writeAll(body);
            if (open)
                writeAll(tail);
            m_finished = true;
        });
    }
    ~ThreadedFlood()
    {
        ::shutdown(m_socket, SHUT_RDWR); // wakes the thread should the client have stopped reading
        m_thread.join();
        ::close(m_socket);
    }
    qint64 written() const { return m_written; }
    bool finished() const { return m_finished; }

private:
    // False once the client has closed the connection.
    bool writeAll(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t written = ::write(m_socket, bytes.constData() + at, size_t(bytes.size() - at));
            if (written > 0) {
                at += written;
                m_written += written;
                continue;
            }
            if (written < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd writable{m_socket, POLLOUT, 0};
            if ((::poll(&writable, 1, -1) < 0 && errno != EINTR) || (writable.revents & (POLLERR | POLLHUP)))
                return false;
        }
        return true;
    }

    const int m_socket;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

class Recorder : public PushClientDelegate
{
public:
    void didRegisterClient(const QString &clientId) override { calls << "client:" + clientId; }
    bool acceptsNotification(const QVariantMap &userInfo) override
    {
        asked << userInfo.value("payload").toString();
        return accepting;
    }
    void willPresentNotification(const QVariantMap &userInfo, std::function<void(int)> completion) override
    {
        calls << "present:" + userInfo.value("payload").toString();
        completion(0);
    }
    void didReceiveNotification(const QVariantMap &userInfo, std::function<void(int)> completion) override
    {
        calls << "receive:" + userInfo.value("payload").toString();
        completion(1);
    }
    void didReceivePayload(const QByteArray &payload, const QString &taskId, const QString &messageId, bool offline,
                           const QString &appId, std::function<void(int)> completion) override
    {
        calls << QStringLiteral("payload:%1/%2/%3/%4/%5").arg(QString::fromUtf8(payload), taskId, messageId).arg(offline).arg(appId);
        completion(1);
    }
    QStringList calls;
    QStringList asked; // notifications the client asked about before showing them
    bool accepting = true;
};

class PushClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Configuration::instance().setValue("pushGateway", gateway.baseUrl());
        sink = Log::addSink([this](const QString &line) { logged << line; });
        client.setForegroundProbe([this] { return foreground; });
    }
    void TearDown() override { Log::removeSink(sink); }

    void startAndConnect()
    {
        client.start("app-id", "app-key", "app-secret", &delegate);
        ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.stream && client.state() == PushClient::State::Connected; }));
    }
    bool waitForCalls(int count) { return testsupport::waitUntil([&] { return delegate.calls.size() >= count; }); }

    Gateway gateway;
    Recorder delegate;
    PushClient client;
    bool foreground = true;
    QStringList logged;
    int sink = 0;
};

} // namespace

TEST_F(PushClientTest, RegistersWithASignatureAndReportsStreamedEvents)
{
    startAndConnect();
    EXPECT_EQ(delegate.calls, QStringList({"client:cid-1"}));
    EXPECT_EQ(client.clientId(), "cid-1");

    const ReceivedRequest registration = gateway.requestsTo("/register").value(0);
    const QUrlQuery form(QString::fromUtf8(registration.body));
    EXPECT_EQ(form.queryItemValue("appId"), "app-id");
    EXPECT_EQ(form.queryItemValue("appKey"), "app-key");
    const QByteArray signedText = "app-id\napp-key\n" + form.queryItemValue("timestamp").toUtf8();
    EXPECT_EQ(form.queryItemValue("sign").toUtf8(),
              QMessageAuthenticationCode::hash(signedText, "app-secret", QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(registration.body.contains("app-secret"));
    const ReceivedRequest stream = gateway.requestsTo("/stream").value(0);
    EXPECT_EQ(stream.queryValue("cid"), "cid-1");
    EXPECT_EQ(stream.header("Accept"), "text/event-stream");

    gateway.send("event: notification\ndata: {\"payload\":\"https://school/page1\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    foreground = false;
    gateway.send("event: notification\r\ndata: {\"payload\":");
    gateway.send("\"https://school/page2\"}\r\n\r\n");
    ASSERT_TRUE(waitForCalls(3));

    gateway.send("event: notification\ndata: {not json\n\nevent: notification\ndata: [1]\n\nevent: message\ndata: {}\n\n");
    Clock::advance(1); // the stream's sixth event in a second would wait for the next one
    gateway.send("event: message\ndata: {\"payload\":\"hello\",\"taskId\":\"t1\",\"msgId\":\"m1\",\"offline\":true}\n\n");
    ASSERT_TRUE(waitForCalls(4));
    EXPECT_EQ(delegate.calls, QStringList({"client:cid-1", "present:https://school/page1", "receive:https://school/page2",
                                           "payload:hello/t1/m1/1/app-id"}));
    EXPECT_EQ(logged.filter("refused").size(), 3) << logged.join("\n").toStdString();
    for (const QString &line : std::as_const(logged))
        EXPECT_FALSE(line.contains("app-secret") || line.contains("app-key")) << line.toStdString();
}

// An application may decline a notification (one meant for a user who has signed out): it is then
// neither shown nor reported, in front or behind, and the stream goes on.
TEST_F(PushClientTest, ANotificationTheApplicationDeclinesIsDropped)
{
    startAndConnect();
    delegate.accepting = false;
    for (const bool inFront : {true, false}) {
        foreground = inFront;
        gateway.send("event: notification\ndata: {\"payload\":\"declined\"}\n\n");
        ASSERT_TRUE(testsupport::waitUntil([&] { return logged.filter("declined").size() == (inFront ? 1 : 2); }));
    }
    EXPECT_EQ(delegate.asked, QStringList({"declined", "declined"}));
    EXPECT_TRUE(UserNotificationCenter::current()->deliveredNotifications().isEmpty());

    delegate.accepting = true;
    gateway.send("event: notification\ndata: {\"payload\":\"accepted\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate.calls, QStringList({"client:cid-1", "receive:accepted"}));
}

TEST_F(PushClientTest, ReconnectsAfterTheStreamEndsAndRegistersAgainWhenForgotten)
{
    startAndConnect();
    // The client's own attempts to open the stream: the network layer may send a request again
    // by itself when the server closes its connection, so the gateway's count is no measure.
    int streamsOpened = 0;
    QObject::connect(&client, &PushClient::stateChanged, [&](PushClient::State state) {
        streamsOpened += state == PushClient::State::Connecting;
    });
    gateway.closeStream();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    Clock::advance(1.9);
    EXPECT_EQ(streamsOpened, 0) << "the retry waits its 2 s";
    Clock::advance(0.1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    EXPECT_EQ(streamsOpened, 1);
    EXPECT_EQ(gateway.requestsTo("/register").size(), 1);
    gateway.send("event: notification\ndata: {\"payload\":\"sound\"}\n\n"); // the wait starts again from 2 s
    ASSERT_TRUE(waitForCalls(2));

    gateway.streamStatus = 404; // the gateway lost this client: register again
    gateway.closeStream();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    Clock::advance(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return streamsOpened == 2 && client.state() == PushClient::State::Waiting; }));
    EXPECT_EQ(gateway.requestsTo("/register").size(), 1) << "registering again waits its turn";
    gateway.streamStatus = 200;
    Clock::advance(4); // the second retry in a row waits twice as long
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    EXPECT_EQ(gateway.requestsTo("/register").size(), 2);
}

// The id is the installation's: every later registration presents the one kept in the
// container, until the gateway says it no longer knows it.
// Each line of the stream is short, but the event never ends: past its bound the client drops the
// stream and opens it again, as after any broken stream.
TEST_F(PushClientTest, AnEventThatNeverEndsDropsTheStreamAndTheClientReconnects)
{
    startAndConnect();
    int streamsOpened = 0;
    QObject::connect(&client, &PushClient::stateChanged, [&](PushClient::State state) {
        streamsOpened += state == PushClient::State::Connecting;
    });
    gateway.flood("data:\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    EXPECT_EQ(logged.filter("refused an oversized event on the stream").size(), 1) << logged.join("\n").toStdString();
    Clock::advance(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    EXPECT_EQ(streamsOpened, 1);
    EXPECT_EQ(gateway.requestsTo("/register").size(), 1) << "the client id stays";
    gateway.send("event: notification\ndata: {\"payload\":\"after\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate.calls.last(), "present:after");
}

TEST_F(PushClientTest, RegistrationPresentsTheKeptClientIdUntilTheGatewayForgetsIt)
{
    auto presented = [&](int registration) {
        const QUrlQuery form(QString::fromUtf8(gateway.requestsTo("/register").value(registration).body));
        return form.hasQueryItem("clientId") ? form.queryItemValue("clientId") : QString();
    };
    startAndConnect();
    EXPECT_TRUE(presented(0).isNull()) << "a fresh container has no id to present";
    EXPECT_EQ(PushClient::keptClientId(), "cid-1");

    client.stop();
    startAndConnect(); // the next start of the program
    ASSERT_EQ(gateway.requestsTo("/register").size(), 2);
    EXPECT_EQ(presented(1), "cid-1");

    gateway.streamStatus = 404;
    gateway.closeStream();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    Clock::advance(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return PushClient::keptClientId().isEmpty(); }));
    gateway.streamStatus = 200;
    Clock::advance(4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.requestsTo("/register").size() == 3; }));
    EXPECT_TRUE(presented(2).isNull()) << "a forgotten id is not presented again";
}

// The kept id is read back only from a small regular file: a pipe there would hold the start, a
// device or a huge file would be read into memory. Such a file counts as no kept id, like a
// damaged one: a fresh id is registered and kept in its place.
TEST_F(PushClientTest, AKeptClientIdThatIsNoSmallRegularFileIsRefused)
{
    const QString path = AppContainer::homePath() + "/Library/Push/clientId";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const struct
    {
        const char *name;
        std::function<bool()> plant;
    } cases[] = {
        {"link to an endless device", [&] { return QFile::link("/dev/zero", path); }},
        {"a kept id followed by a megabyte", [&] {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("cid-0" + QByteArray(1 << 20, ' ')) > 0;
         }},
        // Last: before the bound, opening it blocked the start for good.
        {"named pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ASSERT_TRUE(c.plant());
        logged.clear();
        gateway.stream.clear();
        startAndConnect();
        EXPECT_EQ(logged.filter("refused the kept client id file").size(), 1) << logged.join("\n").toStdString();
        const QUrlQuery form(QString::fromUtf8(gateway.requestsTo("/register").last().body));
        EXPECT_FALSE(form.hasQueryItem("clientId"));
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_EQ(PushClient::keptClientId(), "cid-1");
        client.stop();
    }
}

// A changeable notification's media, attached by the extension, go once the notification centre
// is done with it: here at once, as the application presents it in front without an alert.
TEST_F(PushClientTest, MediaOfANotificationGoOnceTheCentreIsDoneWithIt)
{
    Configuration::instance().setValue("notificationExtensionHost", QCoreApplication::applicationDirPath() + "/../app/Zanq_p_exthost");
    Configuration::instance().setValue("notificationExtension", QCoreApplication::applicationDirPath() + "/../app/libZanq_p_ns.so");
    startAndConnect();
    gateway.send("event: notification\ndata: {\"payload\":\"m\",\"mutable-content\":1,\"media\":\""
                 + gateway.baseUrl().toUtf8() + "photo.png\"}\n\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.requestsTo("/photo.png").size() == 1; }));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate.calls.last(), "present:m");
    EXPECT_TRUE(kitstest::extensionRunFolders().isEmpty());
}

TEST_F(PushClientTest, BadgeGoesToTheGateway)
{
    startAndConnect();
    client.registerRemoteNotifications(7);
    EXPECT_EQ(client.notificationOptions(), 7);
    client.setBadge(3);
    client.resetBadge();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.requestsTo("/badge").size() == 2; }));
    const QList<ReceivedRequest> badges = gateway.requestsTo("/badge");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(badges.at(0).body)).queryItemValue("badge"), "3");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(badges.at(1).body)).queryItemValue("badge"), "0");
    EXPECT_EQ(client.badge(), 0);
}

TEST_F(PushClientTest, WithoutAGatewayTheClientStaysIdleAndSaysSoOnce)
{
    Configuration::instance().setValue("pushGateway", "");
    client.start("app-id", "app-key", "app-secret", &delegate);
    client.start("app-id", "app-key", "app-secret", &delegate);
    EXPECT_EQ(client.state(), PushClient::State::Idle);
    EXPECT_EQ(logged.filter("no push gateway").size(), 1);
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(PushClientTest, DeeplyNestedPayloadsAreRefusedAndTheStreamGoesOn)
{
    startAndConnect();
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    gateway.send("event: notification\ndata: {\"payload\":\"p\",\"extra\":" + deep + "}\n\n");
    gateway.send("event: message\ndata: {\"payload\":\"p\",\"taskId\":" + deep + "}\n\n");
    gateway.send("event: notification\ndata: {\"payload\":\"after\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate.calls, QStringList({"client:cid-1", "present:after"}));
    EXPECT_EQ(logged.filter("nested deeper than").size(), 2) << logged.join("\n").toStdString();
    EXPECT_EQ(logged.filter("refused a notification event").size(), 1);
    EXPECT_EQ(logged.filter("refused a message event").size(), 1);
}

// An answer other than 200 is refused as soon as it is known, unread: its body may never end.
// The connection is closed at once and the client tries again after its wait, registering again
// when the gateway no longer knows the id.
TEST_F(PushClientTest, AnAnswerOtherThan200IsClosedAtOnceAndRetried)
{
    const struct
    {
        int status;
        const char *logged;
        int registrations;
    } cases[] = {
        {503, "refused the stream's answer with status 503", 1},
        {302, "refused the stream's answer with status 302", 1},
        {404, "no longer knows client id", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        startAndConnect();
        const qsizetype registered = gateway.requestsTo("/register").size();
        gateway.streamStatus = c.status;
        gateway.streamBodyEndless = true;
        gateway.closeStream();
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
        logged.clear();
        Clock::advance(2);
        ASSERT_EQ(client.state(), PushClient::State::Connecting);
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }))
            << "the refused answer's body is still being written: "
            << (gateway.endlessBodyWritten ? *gateway.endlessBodyWritten : -1);
        EXPECT_EQ(logged.filter(c.logged).size(), 1) << logged.join("\n").toStdString();
        QPointer<QTcpSocket> refused = gateway.stream;
        ASSERT_TRUE(testsupport::waitUntil([&] { return !refused || refused->state() == QAbstractSocket::UnconnectedState; }))
            << "the client closes the refused connection";

        gateway.streamStatus = 200;
        gateway.streamBodyEndless = false;
        Clock::advance(4);
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
        EXPECT_EQ(gateway.requestsTo("/register").size(), registered + c.registrations - 1);
        client.stop();
    }
}

// Every answer of a gateway that answers 200 and then breaks a bound was a new stream 2 s later,
// forever. The wait grows with each refusal and starts again from 2 s once a stream has brought
// a sound event.
TEST_F(PushClientTest, AGatewayThatKeepsBreakingABoundIsAskedLessAndLessOften)
{
    startAndConnect();
    int streamsOpened = 0;
    QObject::connect(&client, &PushClient::stateChanged, [&](PushClient::State state) {
        streamsOpened += state == PushClient::State::Connecting;
    });
    for (const double wait : {2.0, 4.0, 8.0}) {
        SCOPED_TRACE(wait);
        gateway.flood("data:\n");
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
        const int opened = streamsOpened;
        Clock::advance(wait - 0.5);
        EXPECT_EQ(streamsOpened, opened) << "too early";
        Clock::advance(0.5);
        EXPECT_EQ(streamsOpened, opened + 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    }
    gateway.send("event: notification\ndata: {\"payload\":\"sound\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    gateway.flood("data:\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    int opened = streamsOpened;
    Clock::advance(2);
    EXPECT_EQ(streamsOpened, opened + 1) << "a sound event sets the wait back to 2 s";

    // A stream that stays open a minute was sound too, even if it brought nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    Clock::advance(60);
    gateway.closeStream();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    opened = streamsOpened;
    Clock::advance(2);
    EXPECT_EQ(streamsOpened, opened + 1) << "a stream open for a minute sets the wait back to 2 s";
}

// Whatever broke a stream in the middle of an event, the next stream's first event is whole:
// nothing of the half event (its type, its data, a line cut short) joins it.
TEST_F(PushClientTest, AStreamBrokenMidEventLeavesNothingForTheNext)
{
    const struct
    {
        const char *name;
        std::function<void()> breakStream;
    } cases[] = {
        {"the gateway closes the stream", [&] { gateway.closeStream(); }},
        {"the client refuses an oversized line", [&] { gateway.send("data: " + QByteArray(1024 * 1024 + 1, 'x')); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.calls.clear();
        startAndConnect();
        gateway.send("event: notification\ndata: {\"payload\":\"half\"}\ndata: {\"pay");
        c.breakStream();
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
        Clock::advance(2);
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
        gateway.send("data: {\"payload\":\"next\",\"taskId\":\"t\",\"msgId\":\"m\"}\n\n");
        ASSERT_TRUE(waitForCalls(2));
        EXPECT_EQ(delegate.calls.last(), "payload:next/t/m/0/app-id");
        client.stop();
    }
}

// Small whole events sent as fast as the gateway can: five a second are presented as they come;
// of the others only the newest, a second later, with one log line for the rest.
TEST_F(PushClientTest, PushesArePresentedAtABoundedPaceKeepingTheNewest)
{
    startAndConnect();
    auto burst = [&](int from, int to) {
        QByteArray events;
        for (int i = from; i <= to; ++i)
            events += "event: notification\ndata: {\"payload\":\"p" + QByteArray::number(i) + "\"}\n\n";
        gateway.send(events); // one write: the client reads it at once
    };
    auto presented = [&](int from, int to) {
        QStringList calls;
        for (int i = from; i <= to; ++i)
            calls << QStringLiteral("present:p%1").arg(i);
        return calls.join(' ').toStdString();
    };
    auto calls = [&](int from) { return delegate.calls.mid(from).join(' ').toStdString(); };
    burst(1, 20);
    ASSERT_TRUE(waitForCalls(6));
    Clock::advance(0.9);
    EXPECT_EQ(calls(1), presented(1, 5));
    EXPECT_TRUE(logged.filter("came faster than").isEmpty());
    Clock::advance(0.1);
    ASSERT_TRUE(waitForCalls(7));
    EXPECT_EQ(delegate.calls.last(), "present:p20");
    EXPECT_EQ(logged.filter("15 events came faster than 5 a second; dropped 14").size(), 1) << logged.join("\n").toStdString();

    // The second that began with p20 takes four more at once; one past them waits, but alone it
    // is only late, not dropped.
    burst(21, 25);
    ASSERT_TRUE(waitForCalls(11));
    Clock::advance(0.9);
    EXPECT_EQ(calls(7), presented(21, 24));
    Clock::advance(0.1);
    ASSERT_TRUE(waitForCalls(12));
    EXPECT_EQ(delegate.calls.last(), "present:p25");
    EXPECT_EQ(logged.filter("came faster than").size(), 1);
}

// A gateway that writes faster than the client parses (here endless comment lines, which the
// client reads and skips) waits on the connection instead of piling up in the client's memory:
// what the stream's reply holds unread is bounded. Reading goes on to the end all the same.
TEST_F(PushClientTest, AGatewayWritingFasterThanTheClientReadsWaitsOnTheConnection)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    startAndConnect();
    ASSERT_TRUE(resetPeakMemory());
    const qint64 before = memoryFigureKiB("VmRSS");
    {
        ThreadedFlood flood(gateway.stream, {}, (": " + QByteArray(1021, 'x') + "\n").repeated(64), 128 << 20,
                            "event: notification\ndata: {\"payload\":\"after the flood\"}\n\n");
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.calls.size() >= 2; }, 120000));
        EXPECT_TRUE(flood.finished());
    }
    EXPECT_EQ(delegate.calls.last(), "present:after the flood");
    const qint64 grown = memoryFigureKiB("VmHWM") - before;
    EXPECT_LT(grown, 16 * 1024) << "the process grew by " << grown << " KiB while 128 MiB went through the stream";
}

// A stream refused for an oversized event is closed at once, however fast the gateway goes on
// writing: once the network layer read without bound, it could go on reading the refused stream
// for seconds (or for good), and the next stream waited behind it.
TEST_F(PushClientTest, ARefusedStreamIsClosedWhateverTheGatewayGoesOnWriting)
{
    startAndConnect();
    {
        ThreadedFlood flood(gateway.stream, "event: notification\ndata: ", QByteArray(64 * 1024, 'x'), qint64(4) << 30);
        ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
        EXPECT_TRUE(testsupport::waitUntil([&] { return flood.finished(); })) << "the connection is still open";
        // The event's 1 MiB, what the reply holds and what the kernel's buffers take (up to 36 MiB
        // here): the stream is closed once the client has read past the bound.
        EXPECT_LT(flood.written(), 64 << 20) << "the gateway wrote " << flood.written() << " bytes into the refused stream";
    }
    Clock::advance(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    gateway.send("event: notification\ndata: {\"payload\":\"after\"}\n\n");
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate.calls.last(), "present:after");
}
