// Portal requests carry the shared cookie store's cookies (the signed-in session): a portal
// answer that redirects to another origin is not followed, and a redirect within the portal is.
#include "PortalTestFixture.h"

#include "app/portal/RequestInterface.h"
#include "platform/net/CookieStore.h"

#include <QNetworkCookie>

using testsupport::CannedReply;

namespace {

// Each test sets `location` before calling ask(). The handler reads it at every request, so the
// value set in the test body is the one that reaches the 302 reply.
class PortalRedirectTest : public PortalTestFixture
{
protected:
    void SetUp() override
    {
        PortalTestFixture::SetUp();
        // The portal by name, the other server by number: two hosts as far as cookies go.
        platform::Configuration::instance().setValue(AppConfig::GrowthPortalBaseURL,
                                                     QStringLiteral("http://localhost:%1/gp/").arg(server.port()));
        // The session cookie is scoped to host "localhost" and path "/". The cookie store
        // therefore attaches it to requests for the portal's named host, and not to `elsewhere`,
        // which is reached by number.
        session.setDomain(QStringLiteral("localhost"));
        session.setPath(QStringLiteral("/"));
        platform::CookieStore::shared()->setCookie(session);
        elsewhere.setReply(CannedReply::json(R"({"code":200,"data":"elsewhere"})"));
        // Every path except /gp/moved answers 302 with `location`. The path /gp/moved answers a
        // success envelope, which ends a followed redirect.
        server.setHandler([this](const testsupport::ReceivedRequest &request) {
            if (request.path() == QLatin1String("/gp/moved"))
                return CannedReply::json(R"({"code":200,"data":"moved"})");
            return CannedReply{302, "text/plain", "", {{"Location", location}}, false};
        });
    }

    void TearDown() override
    {
        // The cookie store is shared and outlives the fixture, so the session cookie is removed
        // here to keep it out of later tests.
        platform::CookieStore::shared()->deleteCookie(session);
        PortalTestFixture::TearDown();
    }

    PortalAnswer ask()
    {
        return await([](ResponseBlock block) { RequestInterface::requestSchoolInfo(block); });
    }

    QNetworkCookie session{"JSESSIONID", "SECRET"};
    testsupport::TestHttpServer elsewhere;
    QByteArray location;
};

TEST_F(PortalRedirectTest, ARedirectToAnotherOriginFailsAndTheSessionStaysWithThePortal)
{
    // An absolute URL on the other server. The request layer ends with status 1 and code -1011,
    // and `elsewhere` records no request.
    location = elsewhere.baseUrl().toLatin1() + "gp/do";
    const PortalAnswer answer = ask();
    EXPECT_EQ(answer.status, 1);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->errorCode(), -1011);
    EXPECT_EQ(answer.error->errorDescription(), "请求错误");
    // Every request the portal saw is the original /gp/do, not the redirect's path.
    for (const testsupport::ReceivedRequest &request : server.requests())
        EXPECT_EQ(request.path(), "/gp/do");
    EXPECT_EQ(server.requests().first().header("Cookie"), "JSESSIONID=SECRET");
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(PortalRedirectTest, ARedirectWithinThePortalIsFollowed)
{
    location = "/gp/moved";
    const PortalAnswer answer = ask();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.data, QVariant("moved"));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().path(), "/gp/moved");
    EXPECT_EQ(server.requests().last().header("Cookie"), "JSESSIONID=SECRET");
}

} // namespace
