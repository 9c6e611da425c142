/*
 * Checks the in-process PortalSimulator from the program's side: each test starts a portal, sends
 * GET requests through the program's HttpClient and reads the decoded reply envelope.
 * cookieNames() reads the shared cookie store, where the login test expects the portal's cookies
 * to appear. A handler set for an operation name replaces the portal's own answer until
 * clearHandlers(), while requests stay recorded by operation name.
 */
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QSet>
#include <gtest/gtest.h>

using platform::HttpClient;
using platform::HttpError;
using platform::HttpResponse;
using portalsim::PortalReply;
using portalsim::PortalSimulator;

namespace {

class PortalSimulatorTest : public ::testing::Test
{
protected:
    // start returns the port it listens on; 0 means it failed, and the test stops there.
    void SetUp() override { ASSERT_NE(portal.start(), 0); }

    QVariantMap call(const QString &path, const QVariantMap &parameters)
    {
        HttpClient client;
        QVariantMap envelope;
        bool done = false;
        // The error is ignored: a failed request leaves the envelope empty, which then fails the
        // value checks.
        client.GET(portal.baseUrl() + path, parameters, [&](const HttpResponse &response, const HttpError &) {
            envelope = platform::jsonToVariant(response.body).toMap();
            done = true;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
        return envelope;
    }

    QStringList cookieNames() const
    {
        QStringList names;
        for (const QNetworkCookie &cookie : platform::CookieStore::shared()->cookies())
            names << QString::fromUtf8(cookie.name());
        return names;
    }

    PortalSimulator portal;
};

TEST_F(PortalSimulatorTest, SchoolListHasSeveralHundredDistinctSchools)
{
    // The path ends in ? and the parameters are added to it as the query.
    const QVariantMap reply = call("gp/do?", {{"action", "cz/platform/site"}, {"start", "cndSite"}});
    EXPECT_EQ(reply.value("code").toInt(), 200);
    const QVariantList list = reply.value("data").toMap().value("list").toList();
    EXPECT_GE(list.size(), 300);
    QSet<QString> codes;
    int local = 0;
    for (const QVariant &entry : list) {
        codes.insert(entry.toMap().value("site_code").toString());
        local += entry.toMap().value("is_local").toString() == "1";
    }
    // A set as large as the list means no two schools share a site code.
    EXPECT_EQ(codes.size(), list.size());
    EXPECT_GT(local, 0);
}

TEST_F(PortalSimulatorTest, LoginsSetThePortalCookiesOnlyOnSuccess)
{
    const QVariantMap base{{"action", "gpl/portal"}, {"start", "login4H5"}};
    QVariantMap wrong = base;
    // A wrong password must fail with 1001 and leave no cookies behind.
    wrong.insert({{"user_code", "demo"}, {"user_pwd", "nope"}});
    EXPECT_EQ(call("gp/bj01/do", wrong).value("code").toInt(), 1001);
    EXPECT_TRUE(cookieNames().isEmpty());

    QVariantMap token = base;
    // Login by the simulator's demo token with login type 3, which the portal answers with a
    // redirect into the site.
    token.insert({{"login_token", PortalSimulator::demoToken()}, {"login_type", 3}});
    const QVariantMap reply = call("gp/bj01/do", token);
    EXPECT_EQ(reply.value("code").toInt(), 200);
    EXPECT_EQ(reply.value("data").toMap().value("redirect_url").toString(),
              portal.baseUrl() + "site/index.html?site=bj01");
    // Both cookies, in exactly this order.
    EXPECT_EQ(cookieNames(), QStringList({"za", "tza"}));
    // Even a valid token is refused with 1003 for a site code the portal does not know.
    EXPECT_EQ(call("gp/nowhere/do", token).value("code").toInt(), 1003);
}

TEST_F(PortalSimulatorTest, HandlersReplaceAnOperation)
{
    // The handler replaces the built-in agreement answer with a failure carrying the given
    // message.
    portal.setHandler("agreement", [](const portalsim::ReceivedRequest &) { return PortalReply::failure(500, "忙"); });
    EXPECT_EQ(call("gp/do?", {{"start", "agreement"}, {"type", 1}}).value("msg").toString(), QString("忙"));
    portal.clearHandlers();
    EXPECT_EQ(call("gp/do?", {{"start", "agreement"}, {"type", 1}}).value("code").toInt(), 200);
    // Both calls are recorded under the operation name, whether the handler or the built-in answer
    // served them.
    EXPECT_EQ(portal.requests("agreement").size(), 2);
}

} // namespace
