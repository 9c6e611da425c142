/*
 * Exercises the portal simulator's push gateway from both ends. A real PushClient registers
 * against a locally started portal, and raw HTTP posts to the gateway's push/ paths check sending,
 * registration, badges and refusals. The fixture starts the portal and points the configuration at
 * it before each case, so every client and post reaches this run's gateway. Recorder stands in for
 * the client's delegate and logs each callback as a tagged string, so a case can compare the whole
 * sequence at once. registration builds the signed form a register post needs, which lets cases
 * forge bad keys, secrets and timestamps.
 */
#include "platform/foundation/Configuration.h"
#include "platform/kits/push/PushClient.h"
#include "platform/net/NetworkAccess.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using platform::PushClient;
using portalsim::PortalSimulator;
using portalsim::PushGateway;

namespace {

class Recorder : public platform::PushClientDelegate
{
public:
    // Each entry starts with its callback's kind, such as "client:" followed by the id, so one
    // list shows both the order and the source of the calls.
    void didRegisterClient(const QString &clientId) override { calls << "client:" + clientId; }
    void willPresentNotification(const QVariantMap &userInfo, std::function<void(int)> completion) override
    {
        calls << "present:" + userInfo.value("payload").toString();
        completion(0);
    }
    void didReceiveNotification(const QVariantMap &userInfo, std::function<void(int)> completion) override
    {
        // The first case's push gives "receive:" plus the page URL plus " badge 2", with the badge
        // read from the nested aps map.
        calls << "receive:" + userInfo.value("payload").toString() + " badge "
                     + userInfo.value("aps").toMap().value("badge").toString();
        completion(1);
    }
    void didReceivePayload(const QByteArray &payload, const QString &, const QString &, bool, const QString &,
                           std::function<void(int)> completion) override
    {
        calls << "payload:" + QString::fromUtf8(payload);
        completion(1);
    }

    QStringList calls;
};

class PushGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // start answers the port, and zero means the portal is not listening; ASSERT ends SetUp
        // there, so no case runs against a dead server.
        ASSERT_NE(portal.start(), 0);
        // The overrides are set before any client starts, so the client's registration and stream
        // go to this portal's port.
        platform::Configuration::instance().setOverrides(PortalSimulator::pushConfiguration(portal.port()));
        // The probe always answers false; under it, the first case's delivered push arrives as a
        // receive call, not a present call.
        client.setForegroundProbe([] { return false; });
    }

    // Status of a raw request to the gateway.
    int post(const QString &path, const QByteArray &body, const QByteArray &contentType, QByteArray *answer = nullptr)
    {
        // For example, path "send" posts to the portal's base URL followed by "push/send".
        QNetworkRequest request(QUrl(portal.baseUrl() + "push/" + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        QNetworkReply *reply = platform::NetworkAccess::manager()->post(request, body);
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; the
        // status read below still happens after a timeout.
        EXPECT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }));
        if (answer)
            *answer = reply->readAll();
        // deleteLater keeps the reply alive for the status read on the next line.
        reply->deleteLater();
        // A reply that never got an HTTP status gives an invalid attribute, which toInt turns into
        // 0.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static QByteArray registration(const QString &key, const QString &secret, qint64 timestamp)
    {
        const QString stamp = QString::number(timestamp);
        // The signed text is the app id, the key and the timestamp in milliseconds, joined by
        // newlines.
        const QByteArray message = (PushGateway::demoAppId() + '\n' + key + '\n' + stamp).toUtf8();
        QUrlQuery form;
        form.addQueryItem("appId", PushGateway::demoAppId());
        form.addQueryItem("appKey", key);
        form.addQueryItem("timestamp", stamp);
        // The sign is the lowercase hex HMAC-SHA256 of that text under the secret; a changed key
        // or secret changes it, and the refusal cases depend on that.
        form.addQueryItem("sign", QMessageAuthenticationCode::hash(message, secret.toUtf8(), QCryptographicHash::Sha256).toHex());
        // FullyEncoded percent-encodes every value, giving an application/x-www-form-urlencoded
        // body.
        return form.toString(QUrl::FullyEncoded).toUtf8();
    }

    PortalSimulator portal;
    PushClient client;
    Recorder recorder;
};

TEST_F(PushGatewayTest, RegisteredClientReceivesASentNotificationAndReportsItsBadge)
{
    client.start(PushGateway::demoAppId(), PushGateway::demoAppKey(), PushGateway::demoAppSecret(), &recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    ASSERT_FALSE(client.clientId().isEmpty());
    EXPECT_EQ(portal.pushGateway()->clientIds(), QStringList{client.clientId()});
    EXPECT_EQ(recorder.calls, QStringList{"client:" + client.clientId()});

    // Pushes go to the client ids bound to a user, as the portal's binding makes them.
    const QString page = portal.baseUrl() + "site/notice.html";
    QByteArray answer;
    const QByteArray userInfo = R"({"payload":")" + page.toUtf8() + R"(","aps":{"alert":"通知","badge":2}})";
    // A send before any binding still answers 200, but it reaches no client.
    EXPECT_EQ(post("send", userInfo, "application/json", &answer), 200);
    EXPECT_EQ(answer, R"({"delivered":0})") << "nobody bound this installation";
    portal.pushGateway()->bind(client.clientId(), "u-1");
    EXPECT_EQ(post("send", userInfo, "application/json", &answer), 200);
    EXPECT_EQ(answer, R"({"delivered":1})");
    // The second entry is the receive call, after the registration's "client:" entry.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 2; }));
    EXPECT_EQ(recorder.calls.last(), "receive:" + page + " badge 2");

    client.setBadge(3);
    // setBadge reaches the gateway asynchronously, so the case polls until the gateway reports 3.
    EXPECT_TRUE(testsupport::waitUntil([&] { return portal.pushGateway()->badge(client.clientId()) == 3; }));
}

// An installation keeps its id: a registration presenting an id the gateway gave keeps it; one it
// never gave (or forgot) gets a new id.
TEST_F(PushGatewayTest, RegistrationKeepsAKnownClientIdAndReplacesAnUnknownOne)
{
    const QByteArray form = "application/x-www-form-urlencoded";
    // Registers with the current time, adding a clientId field when one is given, and answers the
    // id in the reply; a reply that is not JSON gives an empty string.
    auto registered = [&](const QString &kept) {
        QByteArray body = registration(PushGateway::demoAppKey(), PushGateway::demoAppSecret(), QDateTime::currentMSecsSinceEpoch());
        // A null QString leaves out the field entirely, which differs from sending an empty id.
        if (!kept.isNull())
            body += "&clientId=" + QUrl::toPercentEncoding(kept);
        QByteArray answer;
        EXPECT_EQ(post("register", body, form, &answer), 200);
        return QJsonDocument::fromJson(answer).object().value("clientId").toString();
    };
    const QString first = registered(QString());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(registered(first), first);
    const QString other = registered("never-given");
    EXPECT_NE(other, "never-given");
    EXPECT_NE(other, first);
    // Only first and other exist; "never-given" was replaced, not stored.
    EXPECT_EQ(portal.pushGateway()->clientIds().size(), 2);
}

// Across two starts of the client against the same gateway, one client id serves both.
TEST_F(PushGatewayTest, ClientPresentsItsKeptIdAtItsNextStart)
{
    client.start(PushGateway::demoAppId(), PushGateway::demoAppKey(), PushGateway::demoAppSecret(), &recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Connected; }));
    const QString first = client.clientId();
    // The second client is a separate object, so the id it presents must outlive the first
    // PushClient.
    client.stop();

    PushClient next;
    next.start(PushGateway::demoAppId(), PushGateway::demoAppKey(), PushGateway::demoAppSecret(), &recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return next.state() == PushClient::State::Connected; }));
    EXPECT_EQ(next.clientId(), first);
    EXPECT_EQ(portal.pushGateway()->clientIds(), QStringList{first});
    // Both clients share one recorder, so both registrations appear in it, each with the same id.
    EXPECT_EQ(recorder.calls, QStringList({"client:" + first, "client:" + first}));
}

TEST_F(PushGatewayTest, WrongSecretIsRefusedAndNoClientIsMade)
{
    client.start(PushGateway::demoAppId(), PushGateway::demoAppKey(), "not-the-secret", &recorder);
    // With a refused signature the client settles in Waiting and never reports an id.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.state() == PushClient::State::Waiting; }));
    EXPECT_TRUE(client.clientId().isEmpty());
    EXPECT_TRUE(portal.pushGateway()->clientIds().isEmpty());
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(PushGatewayTest, MalformedRequestsAreRefusedAndChangeNothing)
{
    // One timestamp serves every case and the final registration, so only the case made an hour
    // earlier is out of date.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray form = "application/x-www-form-urlencoded";
    const struct
    {
        const char *path;
        QByteArray body;
        QByteArray contentType;
        int status;
    } cases[] = {
        {"register", registration(PushGateway::demoAppKey(), "wrong", now), form, 403},
        {"register", registration("other-key", PushGateway::demoAppSecret(), now), form, 403},
        {"register", registration(PushGateway::demoAppKey(), PushGateway::demoAppSecret(), now - 3600 * 1000), form, 403},
        {"register", "appId=x&timestamp=soon", form, 400},
        {"register", QByteArray(), form, 400},
        {"badge", "clientId=nobody&badge=2", form, 404},
        {"badge", "clientId=nobody&badge=lots", form, 400},
        {"send", "not json", "application/json", 400},
        {"send", "[1,2]", "application/json", 400},
        {"send", "\"text\"", "application/json", 400},
        {"nowhere", "{}", "application/json", 404},
    };
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body, c.contentType), c.status) << c.path << ' ' << c.body.constData();
    EXPECT_TRUE(portal.pushGateway()->clientIds().isEmpty());

    // A stream opened for an unknown cid is refused with 404, like the badge post for one.
    QNetworkRequest stream(QUrl(portal.baseUrl() + "push/stream?cid=nobody"));
    QNetworkReply *reply = platform::NetworkAccess::manager()->get(stream);
    ASSERT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    reply->deleteLater();

    // The sound registration still works after all of that.
    QByteArray answer;
    // The same signed form is built again from the same now and is accepted, so none of the
    // refused posts left any state behind.
    EXPECT_EQ(post("register", registration(PushGateway::demoAppKey(), PushGateway::demoAppSecret(), now), form, &answer), 200);
    EXPECT_EQ(portal.pushGateway()->clientIds().size(), 1);
}

} // namespace
