/*
 * Tests HttpClient against local servers. It covers how status and content type decide the error,
 * how queries, forms and PUT bodies are encoded and sent, and which redirects are followed. It
 * also covers the body size limit, timeouts on the platform clock, transport error codes,
 * cancellation, and the client's lifetime around its completion. The fixture's run() starts one
 * request with a completion that counts its calls, then waits for it, checking that it ran after
 * the start returned and exactly once. HttpQueryTest checks the query encoder alone, and the same
 * cases are then sent to the server to see them arrive unchanged.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkAccess.h"
#include "platform/net/Reachability.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <optional>

using platform::HttpClient;
using platform::HttpError;
using platform::HttpResponse;
using testsupport::CannedReply;
using testsupport::TestHttpServer;

namespace {

// Answers every connection with a body that never ends: no length, pieces written as fast as the
// socket takes them, until the client goes away.
class EndlessServer : public QTcpServer
{
public:
    // Listens on a free local port; url() builds the address from it.
    EndlessServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Reads and drops the request. The answering property lets only the first
                // readyRead write the header, so later request bytes start no second answer.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    if (socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    // There is no Content-Length and the connection is to close. The client can
                    // only find the body's end when the socket closes, which never happens while
                    // it keeps reading.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
                    writePiece(socket);
                });
                // Each finished write triggers another piece, keeping the body flowing as fast as
                // the client reads.
                connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { writePiece(socket); });
                // A socket is freed once the client drops the connection.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

private:
    static void writePiece(QTcpSocket *socket)
    {
        // Writes a 16385-byte piece, 16384 ones and a comma, only while fewer than 65536 bytes
        // wait unsent, so the socket buffer stays bounded.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 65536)
            socket->write(QByteArray(16384, '1').append(','));
    }
};

// One completion's arguments, copied out of the callback.
struct Outcome
{
    HttpResponse response;
    HttpError error;
};

class HttpClientTest : public ::testing::Test
{
protected:
    // Sends one request and waits for its completion; counts completions.
    template<typename Send>
    Outcome run(Send send)
    {
        // Set inside the completion; its presence ends the wait.
        std::optional<Outcome> outcome;
        int calls = 0;
        send([&](const HttpResponse &response, const HttpError &error) {
            ++calls;
            outcome = Outcome{response, error};
        });
        // The completion must not have run yet. It has to come from the event loop after send
        // returns.
        EXPECT_EQ(calls, 0) << "completion ran inside the call that started the request";
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
        // One more pass of events gives a wrong second call of the completion the chance to happen
        // before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        // If the wait timed out, an empty Outcome is returned, and the EXPECT above has already
        // failed.
        return outcome.value_or(Outcome{});
    }

    Outcome get(const QString &address, const QVariantMap &parameters = {})
    {
        // The parameters are encoded into the query of address.
        return run([&](HttpClient::Completion done) { client.GET(address, parameters, std::move(done)); });
    }

    TestHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, StatusAndContentTypeDecideTheError)
{
    // acceptable is the list set on the client, and code is the error expected for that answer.
    struct Case { int status; QByteArray type; QByteArray body; QStringList acceptable; qint64 code; };
    const QStringList portalTypes{"application/json", "text/json", "text/plain", "text/html"};
    // Any 2xx status with a listed type passes, and so does a 204 with no body and no type. A
    // status outside 2xx is BadServerResponse even when its type is unlisted. A 2xx answer with an
    // unlisted type is CannotDecodeContentData. An empty list accepts any type, and type matching
    // ignores case, surrounding spaces and parameters.
    const Case cases[] = {
        {200, "application/json", "{}", portalTypes, HttpError::None},
        {200, "text/html; charset=utf-8", "<p>", portalTypes, HttpError::None},
        {204, "", "", portalTypes, HttpError::None},            // no body, no type: passes
        {299, "text/plain", "x", portalTypes, HttpError::None},
        {404, "text/plain", "missing", portalTypes, HttpError::BadServerResponse},
        {500, "application/json", "{}", portalTypes, HttpError::BadServerResponse},
        {200, "image/png", "png", portalTypes, HttpError::CannotDecodeContentData},
        {200, "image/png", "png", {}, HttpError::None},           // no list: any type
        {200, " Text/JSON ;charset=gbk", "{}", portalTypes, HttpError::None},
        {200, "application/json", "{}", {"Application/JSON"}, HttpError::None},   // listed in any case
        {500, "image/png", "png", portalTypes, HttpError::BadServerResponse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.type.constData());
        server.setReply({c.status, c.type, c.body, {}, false});
        client.setAcceptableContentTypes(c.acceptable);
        // The address ends in an empty query, which the query builder handles without adding a
        // second '?'.
        const Outcome outcome = get(server.baseUrl() + "do?");
        EXPECT_EQ(outcome.error.code, c.code);
        EXPECT_EQ(outcome.response.statusCode, c.status);   // a refused answer still carries it
        EXPECT_EQ(outcome.response.body, c.body);
    }
}

TEST_F(HttpClientTest, SendsQueryFormPutBodyAndHeaderFields)
{
    server.setReply(CannedReply::json("{}"));
    // setValue takes the value first, then the header field name.
    client.setValue("kova-ios;client-parent;", "User-Agent");

    get(server.baseUrl() + "x/do", {{"b", "两 个&"}, {"a", 3}, {"action", "gpl/portal"}});
    get(server.baseUrl() + "do?", {{"k", "v"}});
    // POST parameters go as a form body, sorted by key like the query.
    run([&](auto done) { client.POST(server.baseUrl() + "up", {{"name", "a b"}, {"n", 1}}, std::move(done)); });
    client.setValue("bytes 0-3/4", "Content-Range");
    run([&](auto done) { client.PUT(server.baseUrl() + "part", "DATA", std::move(done)); });

    ASSERT_EQ(server.requests().size(), 4);
    const auto &query = server.requests()[0];
    EXPECT_EQ(query.method, "GET");
    // Keys come out sorted (a, action, b), with the space as %20 and '&' as %26, while '/' stays
    // as it is.
    EXPECT_EQ(query.url.query(QUrl::FullyEncoded), "a=3&action=gpl/portal&b=%E4%B8%A4%20%E4%B8%AA%26");
    EXPECT_EQ(query.queryValue("b"), QString::fromUtf8("两 个&"));
    EXPECT_EQ(query.header("User-Agent"), "kova-ios;client-parent;");
    // Appending to an address that ends in '?' adds no second '?'.
    EXPECT_EQ(server.requests()[1].url.query(), "k=v");   // "do?" gets no second '?'
    const auto &form = server.requests()[2];
    EXPECT_EQ(form.method, "POST");
    // Form values use the same encoding, so the space becomes %20, not '+'.
    EXPECT_EQ(form.body, "n=1&name=a%20b");
    EXPECT_EQ(form.header("Content-Type"), "application/x-www-form-urlencoded");
    const auto &put = server.requests()[3];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.body, "DATA");
    EXPECT_EQ(put.header("Content-Range"), "bytes 0-3/4");
}

// A redirect to another origin would take the request's header fields (Authorization, the first
// host's cookies) and, for 307 and 308, its body along: it is not followed and the request fails.
// Another scheme or host name is another origin even on the same port of the same machine.
// Within the origin a redirect is followed as before.
TEST_F(HttpClientTest, FollowsRedirectsOnlyWithinTheOrigin)
{
    TestHttpServer other;
    other.setReply(CannedReply::json("{}"));
    // Answers /moved with JSON. Every other path gets a redirect whose status comes from the
    // status parameter. Its Location, chosen by to, is the other server, the same port with https,
    // the same port under the name localhost, the request's own address, or a relative /moved.
    server.setHandler([&](const testsupport::ReceivedRequest &request) {
        if (request.path() == QLatin1String("/moved"))
            return CannedReply::json("{}");
        const QString to = request.queryValue("to");
        // The same port, with only the scheme or only the host name changed.
        QUrl sameHostOtherScheme(server.baseUrl() + "moved");
        sameHostOtherScheme.setScheme(QStringLiteral("https"));
        QUrl sameAddressOtherName(server.baseUrl() + "moved");
        sameAddressOtherName.setHost(QStringLiteral("localhost"));
        const QByteArray location = to == QLatin1String("other") ? other.baseUrl().toLatin1() + "moved"
                                    : to == QLatin1String("scheme") ? sameHostOtherScheme.toEncoded()
                                    : to == QLatin1String("host") ? sameAddressOtherName.toEncoded()
                                    : to == QLatin1String("loop") ? request.url.toEncoded()
                                                                  : QByteArrayLiteral("/moved");
        return CannedReply{request.queryValue("status").toInt(), "text/plain", "moved", {{"Location", location}}, false};
    });
    client.setValue("Signed abc", "Authorization");
    client.setAcceptableContentTypes({"application/json"}); // the redirect answer's type is not
    // followedAs is the method the followed request must use; it is empty when no redirect is
    // followed.
    struct Case { QByteArray method; int status; const char *to; qint64 code; QByteArray followedAs; };
    // Within the origin, 302 and 303 turn POST or PUT into GET, while 307 and 308 keep the method
    // and body. A redirect off the origin fails with the redirect's own status and never reaches
    // the other server.
    const Case cases[] = {
        {"PUT", 307, "other", HttpError::BadServerResponse, {}},
        {"PUT", 308, "other", HttpError::BadServerResponse, {}},
        {"POST", 307, "other", HttpError::BadServerResponse, {}},
        {"POST", 302, "other", HttpError::BadServerResponse, {}},
        {"GET", 302, "other", HttpError::BadServerResponse, {}},
        {"GET", 301, "other", HttpError::BadServerResponse, {}},
        {"GET", 303, "other", HttpError::BadServerResponse, {}},
        {"GET", 302, "self", HttpError::None, "GET"},
        {"PUT", 307, "self", HttpError::None, "PUT"},
        {"PUT", 307, "other", HttpError::BadServerResponse, {}},
        {"GET", 302, "scheme", HttpError::BadServerResponse, {}},
        {"PUT", 307, "host", HttpError::BadServerResponse, {}},
        {"POST", 302, "self", HttpError::None, "GET"},
        {"POST", 308, "self", HttpError::None, "POST"},
        {"PUT", 303, "self", HttpError::None, "GET"},
        {"GET", 302, "loop", HttpError::BadServerResponse, {}},   // followed 16 times, then the answer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.method.constData() << " " << c.status << " " << c.to);
        // The status and the target travel in the query, for the handler to read.
        const QString address = server.baseUrl() + QStringLiteral("first?status=%1&to=%2").arg(c.status).arg(c.to);
        // The server keeps the requests of all cases, so counting starts from here.
        const qsizetype before = server.requests().size();
        const Outcome outcome = run([&](HttpClient::Completion done) {
            if (c.method == "GET")
                client.GET(address, {}, std::move(done));
            else if (c.method == "POST")
                client.POST(address, {{"sign", "secret"}}, std::move(done));
            else
                client.PUT(address, "PART", std::move(done));
        });
        EXPECT_EQ(outcome.error.code, c.code);
        const testsupport::ReceivedRequest &last = server.requests().last();
        if (c.code != HttpError::None) {
            EXPECT_EQ(outcome.response.statusCode, c.status);
            EXPECT_EQ(last.path(), "/first");
            // For the loop this is 17: the first request and 16 follows.
            EXPECT_EQ(server.requests().size(), before + (c.to == QByteArray("loop") ? 17 : 1));
            continue;
        }
        EXPECT_EQ(outcome.response.statusCode, 200);
        EXPECT_EQ(server.requests().size(), before + 2);
        EXPECT_EQ(last.path(), "/moved");
        EXPECT_EQ(last.method, c.followedAs);
        // The Authorization field is carried along within the origin.
        EXPECT_EQ(last.header("Authorization"), "Signed abc");
        // A request turned into GET has no body, while a kept method resends PART or the form.
        EXPECT_EQ(last.body, c.followedAs == "GET" ? QByteArray() : c.method == "PUT" ? QByteArray("PART") : QByteArray("sign=secret"));
    }
    EXPECT_TRUE(other.requests().isEmpty());
}

// The push stream and other requests made on the shared manager directly keep to the same rule.
TEST_F(HttpClientTest, RequestsOnTheSharedManagerDoNotFollowARedirectToAnotherOrigin)
{
    TestHttpServer other;
    // A 307 to another server, requested on the shared manager directly rather than through
    // HttpClient.
    server.setReply({307, "text/plain", "", {{"Location", other.baseUrl().toLatin1() + "stream"}}, false});
    QNetworkRequest request(QUrl(server.baseUrl() + "stream?cid=1"));
    request.setRawHeader("Authorization", "Signed abc");
    std::unique_ptr<QNetworkReply> reply(platform::NetworkAccess::manager()->get(request));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
    // The manager reports the refused redirect as InsecureRedirectError, and the other server sees
    // no request.
    EXPECT_EQ(reply->error(), QNetworkReply::InsecureRedirectError);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(HttpClientTest, ReturnsHeadersAndRawBody)
{
    // The body starts with a NUL and a 0xff byte; the explicit length 6 keeps the NUL in the
    // array.
    server.setReply({200, "text/plain", QByteArray("\x00\xff raw", 6), {{"X-One", "1"}, {"x-two", "2"}}, false});
    const Outcome outcome = get(server.baseUrl());
    EXPECT_FALSE(outcome.error.isError());
    EXPECT_EQ(outcome.response.body, QByteArray("\x00\xff raw", 6));
    // Header lookup ignores the case of the name.
    EXPECT_EQ(outcome.response.header("x-one"), "1");
    EXPECT_EQ(outcome.response.header("X-Two"), "2");
    EXPECT_EQ(outcome.response.mimeType(), "text/plain");
}

TEST(HttpResponseTest, MimeTypeIsTheTypeWithoutParametersInLowerCaseAndMatchesAListedType)
{
    using Fields = QList<QPair<QByteArray, QByteArray>>;
    // Each set of header fields and the MIME type it yields. Parameters after ';' and surrounding
    // spaces are dropped and the type is lowercased. Repeated Content-Type fields are joined with
    // ", " as read.
    const struct { Fields headers; QString mime; } cases[] = {
        {{}, ""},
        {{{"Content-Type", "application/json"}}, "application/json"},
        {{{"content-TYPE", " Text/HTML ; charset=utf-8"}}, "text/html"},
        {{{"X-Other", "a/b"}, {"Content-Type", "text/plain;"}}, "text/plain"},
        {{{"Content-Type", ""}}, ""},
        {{{"Content-Type", "text/plain"}, {"Content-Type", "text/html"}}, "text/plain, text/html"},   // joined, as read
    };
    const QStringList listed{"Application/JSON", "text/html", "text/plain, text/html"};
    for (const auto &c : cases) {
        HttpResponse response;
        response.headers = c.headers;
        EXPECT_EQ(response.mimeType(), c.mime);
        EXPECT_EQ(response.hasMimeType(listed), listed.contains(c.mime, Qt::CaseInsensitive)) << c.mime.toStdString();
        // A list holding just the upper-cased type always matches, which shows that matching
        // ignores case. For the empty type, that entry is empty too.
        EXPECT_EQ(response.hasMimeType({c.mime.toUpper()}), true) << c.mime.toStdString();
    }
}

TEST_F(HttpClientTest, ABodyOverTheLimitEndsTheRequest)
{
    server.setReply({200, "image/png", QByteArray(4096, 'x'), {}, false});
    // The limit is inclusive: a 4096-byte body under a 4096 limit passes. Under 4095 it fails with
    // DataLengthExceedsMaximum and no body.
    client.setMaximumBodySize(4096);
    EXPECT_FALSE(get(server.baseUrl()).error.isError()) << "a body of exactly the limit passes";
    client.setMaximumBodySize(4095);
    const Outcome over = get(server.baseUrl());
    EXPECT_EQ(over.error.code, HttpError::DataLengthExceedsMaximum);
    EXPECT_TRUE(over.response.body.isEmpty());
}

TEST_F(HttpClientTest, TimesOutOnThePlatformClock)
{
    // The server never answers, so only the timeout can end the request.
    server.setReply(CannedReply::held());
    client.setTimeoutInterval(30);
    std::optional<HttpError> error;
    client.GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &e) { error = e; });
    ASSERT_TRUE(server.waitForRequests(1));

    // Time comes from platform::Clock, which the test advances by hand. At 29.9 seconds of a
    // 30-second timeout nothing has happened; at 30.1 the request fails with TimedOut.
    platform::Clock::advance(29.9);
    EXPECT_FALSE(error.has_value());
    platform::Clock::advance(0.2);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, HttpError::TimedOut);
    // A timed-out client is no longer running.
    EXPECT_FALSE(client.isRunning());
}

// Neither a body larger than the limit nor one that never ends is read to its end: the request
// fails with a clear error as soon as the limit is passed, and the reply with its data is gone.
TEST_F(HttpClientTest, BodiesLargerThanTheLimitAreStopped)
{
    constexpr qint64 kLimit = 64 * 1024;
    EndlessServer endless;
    struct Case { const char *name; QString address; QByteArray body; qint64 code; };
    // A body exactly at the limit passes whole. One a single byte over fails, and so does an
    // endless body, without being read to its end.
    const Case cases[] = {
        {"at the limit", server.baseUrl(), QByteArray(kLimit, 'x'), HttpError::None},
        {"announced larger", server.baseUrl(), QByteArray(kLimit + 1, 'x'), HttpError::DataLengthExceedsMaximum},
        {"endless", endless.url(), {}, HttpError::DataLengthExceedsMaximum},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply({200, "application/json", c.body, {}, false});
        client.setMaximumBodySize(kLimit);
        const Outcome outcome = get(c.address);
        EXPECT_EQ(outcome.error.code, c.code);
        // A failed request hands over no body at all, not even the part that was read.
        EXPECT_EQ(outcome.response.body.size(), c.code ? 0 : kLimit);
        if (c.code) {
            EXPECT_TRUE(outcome.error.description.contains("maximum size")) << outcome.error.description.toStdString();
        }
        // Runs pending deleteLater calls so that an abandoned reply is destroyed. The manager must
        // then have no reply children left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(platform::NetworkAccess::manager()->findChildren<QNetworkReply *>().isEmpty());
    }

    // A client whose limit is not set takes it from the maximumReplyBytes configuration value.
    platform::Configuration::instance().setValue(QStringLiteral("maximumReplyBytes"), 1000);
    EXPECT_EQ(HttpClient().maximumBodySize(), 1000);
}

TEST_F(HttpClientTest, TransportFailuresUseThePhoneCodes)
{
    // A port with nothing listening gives a refused connection.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/do?").arg(testsupport::closedPort());
    // A refused connection, an unparsable address, an address without a host, and ftp addresses
    // with and without parameters each map to their own code.
    EXPECT_EQ(get(refused).error.code, HttpError::CannotConnectToHost);
    EXPECT_EQ(get("not an address").error.code, HttpError::BadURL);
    EXPECT_EQ(get("http:///do?", {{"a", "1"}}).error.code, HttpError::BadURL);
    EXPECT_EQ(get("ftp://127.0.0.1/file").error.code, HttpError::UnsupportedURL);
    EXPECT_EQ(get("ftp://127.0.0.1/do?", {{"a", "1"}}).error.code, HttpError::UnsupportedURL);

    // With reachability forced to NotReachable, the same refused address reports
    // NotConnectedToInternet instead.
    platform::Reachability::shared()->setStatusOverride(platform::Reachability::NotReachable);
    EXPECT_EQ(get(refused).error.code, HttpError::NotConnectedToInternet);
}

TEST_F(HttpClientTest, CancelAnswersCancelledOnceAndLater)
{
    server.setReply(CannedReply::held());
    int calls = 0;
    qint64 code = 0;
    client.GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &e) { ++calls; code = e.code; });
    ASSERT_TRUE(server.waitForRequests(1));
    // cancel() does not call the completion synchronously; the Cancelled answer arrives through
    // the event loop.
    client.cancel();
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    // Advancing past any timeout afterwards must not bring a second call.
    platform::Clock::advance(120);   // the timeout must not fire afterwards
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(code, HttpError::Cancelled);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsTheCompletion)
{
    server.setReply(CannedReply::held());
    bool called = false;
    auto *transient = new HttpClient;
    transient->GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &) { called = true; });
    ASSERT_TRUE(server.waitForRequests(1));
    // Deleting the client while a request runs means its completion is never called, even after a
    // timeout's worth of time and further events.
    delete transient;
    platform::Clock::advance(120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// A client tidies up after its completion has run, so the completion may start the client's next
// request (whose timeout must stay armed) or destroy the client.
TEST_F(HttpClientTest, ACompletionMayStartTheNextRequestOrDestroyTheClient)
{
    // The first request gets an answer and the second is held, so the second can only end by
    // timing out.
    server.setHandler([&](const testsupport::ReceivedRequest &) {
        return server.requests().size() <= 1 ? CannedReply::json("{}") : CannedReply::held();
    });
    client.setTimeoutInterval(30);
    std::optional<HttpError> second;
    client.GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &first) {
        EXPECT_FALSE(first.isError());
        // Starts the next request from inside the completion. Its timeout must stay armed and not
        // be undone by the client tidying up after the first completion.
        client.GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &e) { second = e; });
    });
    ASSERT_TRUE(server.waitForRequests(2));
    // Just past the 30-second timeout, the held second request fails with TimedOut.
    platform::Clock::advance(30.1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->code, HttpError::TimedOut);

    server.setReply(CannedReply::json("{}"));
    bool called = false;
    auto *transient = new HttpClient;
    transient->GET(server.baseUrl(), {}, [&](const HttpResponse &, const HttpError &) {
        called = true;
        // The client deletes itself inside its own completion. Afterwards its reply must still be
        // freed and no reply may be left on the manager.
        delete transient;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(platform::NetworkAccess::manager()->findChildren<QNetworkReply *>().isEmpty());
}

TEST(HttpQueryTest, EncodesNestedValuesInKeyOrder)
{
    // Keys come out sorted as a, m, n, z. A map nests as m[x] and m[y], a list as repeated z[],
    // true as 1, and a null value as the bare key with no '='. Brackets are escaped; '/' and '?'
    // are not.
    const QVariantMap parameters{{"z", QVariantList{1, "a"}}, {"m", QVariantMap{{"y", true}, {"x", "/?"}}},
                                 {"n", QVariant::fromValue(nullptr)}, {"a", 1.5}};
    EXPECT_EQ(HttpClient::queryString(parameters), "a=1.5&m%5Bx%5D=/?&m%5By%5D=1&n&z%5B%5D=1&z%5B%5D=a");
    // addressWithQuery appends directly after a trailing '?', with '&' after an existing query,
    // and with '?' otherwise.
    EXPECT_EQ(HttpClient::addressWithQuery("h/do?", "a=1"), "h/do?a=1");
    EXPECT_EQ(HttpClient::addressWithQuery("h/do?k=v", "a=1"), "h/do?k=v&a=1");
    EXPECT_EQ(HttpClient::addressWithQuery("h/do", "a=1"), "h/do?a=1");
}

// Texts go as the portal reads them: the percent-encoded UTF-8 of everything but unreserved
// characters, '/' and '?'. QUrlQuery's own encoding of the same texts differs: it keeps the
// sub-delimiters ("!$'()*+,;:@[]"), so a '+' would reach the portal as a space, and it reads a
// '%' in a text as an escape ("%41" would go as "A").
struct QueryCase
{
    // Labels the case in SCOPED_TRACE.
    const char *name;
    QVariantMap parameters;
    // The exact bytes queryString must produce for parameters.
    QByteArray query;
};

const QList<QueryCase> &queryCases()
{
    // A function-local static, so the encoder test and the server test read the same cases.
    static const QList<QueryCase> cases{
        {"unreserved, '/' and '?' as they are", {{"s", "-._~AZaz09/?"}}, "s=-._~AZaz09/?"},
        {"every other printable character escaped", {{"t", R"( !"#$%&'()*+,:;<=>@[\]^`{|})"}},
         "t=%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%3A%3B%3C%3D%3E%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"a '%' is a character, not an escape", {{"p", "%41%2B"}, {"q", "%zz%"}}, "p=%2541%252B&q=%25zz%25"},
        {"controls", {{"c", "\t\n\r\x7f"}}, "c=%09%0A%0D%7F"},
        {"UTF-8 of other texts", {{"a", QStringLiteral("é😀")}, {QStringLiteral("键"), QStringLiteral("两 个&")}},
         "a=%C3%A9%F0%9F%98%80&%E9%94%AE=%E4%B8%A4%20%E4%B8%AA%26"},
        {"keys escaped as values", {{"k+=&[", "v"}}, "k%2B%3D%26%5B=v"},
        {"an empty value keeps its '=', nil and null have none",
         {{"e", QString()}, {"f", ""}, {"n", QVariant()}, {QStringLiteral("ü"), QVariant::fromValue(nullptr)}},
         "e=&f=&n&%C3%BC"},
        {"an empty key", {{"", "x"}}, "=x"},
    };
    return cases;
}

TEST(HttpQueryTest, EncodesTextsAsPercentEncodedUtf8)
{
    for (const QueryCase &c : queryCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HttpClient::queryString(c.parameters), c.query);
    }
}

// The query reaches the server byte for byte as encoded, and reads back as the texts sent.
TEST_F(HttpClientTest, TheQueryReachesTheServerAsEncoded)
{
    server.setReply(CannedReply::json("{}"));
    for (const QueryCase &c : queryCases()) {
        SCOPED_TRACE(c.name);
        get(server.baseUrl() + "do?", c.parameters);
        const testsupport::ReceivedRequest &received = server.requests().last();
        // The server sees the same bytes the encoder produced, so nothing on the way re-encodes
        // the query.
        EXPECT_EQ(received.url.query(QUrl::FullyEncoded).toLatin1(), c.query);
        QMap<QString, QString> read;
        // Decoded on the server side, every text value must read back as it was sent.
        for (const auto &[key, value] : received.query().queryItems(QUrl::FullyDecoded))
            read.insert(key, value);
        for (auto it = c.parameters.cbegin(); it != c.parameters.cend(); ++it) {
            // Only string-typed parameters are compared; null values and values of other types are
            // skipped.
            if (it.value().typeId() == QMetaType::QString) {
                EXPECT_EQ(read.value(it.key()), it.value().toString()) << it.key().toStdString();
            }
        }
    }
}

} // namespace
