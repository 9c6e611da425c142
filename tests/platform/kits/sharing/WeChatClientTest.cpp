/*
 * Tests WeChatClient's registration checks, its parsing of answers that come back by custom-scheme
 * address or universal link, and how it builds and opens an authorisation request. A parsed answer
 * reaches a WeChatClientDelegate through onResp. A refused answer reaches the delegate not at all
 * and leaves exactly one log line, which must not contain the code. The fixture registers a fixed
 * app id and link before each test, so later registration attempts run against that state. Opening
 * the messenger goes through the Application's replaceable URL opener, whose answer may arrive
 * after the call returns.
 */
#include "platform/foundation/Log.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/kits/sharing/WeChatClientDelegate.h"
#include "platform/ui/Application.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

const QString kAppId = QStringLiteral("wxa1b2c3");
const QString kLink = QStringLiteral("https://links.example.com/app/");

class RecordingDelegate : public WeChatClientDelegate
{
public:
    // Stores each response, so a case can check both how many reached the delegate and what their
    // fields hold.
    void onResp(const WeChatAuthResponse &response) override { responses.append(response); }
    QList<WeChatAuthResponse> responses;
};

class WeChatClientTest : public ::testing::Test
{
protected:
    // Each test starts registered with kAppId and kLink. The handlers match answers against these
    // values, and the registration test relies on them staying after refused calls.
    void SetUp() override { ASSERT_TRUE(WeChatClient::registerApp(kAppId, kLink)); }
    RecordingDelegate delegate;
};

// One address and what handling it must yield: universal picks handleOpenUniversalLink over
// handleOpenURL, and handled is the expected return value.
struct AnswerCase
{
    const char *address;
    bool universal;
    bool handled;
    std::optional<WeChatAuthResponse> response; // none: the delegate hears nothing
};

} // namespace

TEST_F(WeChatClientTest, AnswersAreParsedOrRefused)
{
    // Accepted: scheme matching ignores case, a missing or empty code yields errCode -2 with an
    // empty code, and state is percent-decoded (s%2Bt becomes s+t). Refused: another app id, a
    // path other than oauth, a code holding a control character or a space, extra path segments,
    // extra or repeated parameters, a fragment, user info, a port, and universal links on another
    // host, scheme or path.
    const AnswerCase cases[] = {
        {"wxa1b2c3://oauth?code=0a1B2c&state=7391", false, true, WeChatAuthResponse{0, "0a1B2c", "7391"}},
        {"wxa1b2c3://oauth?state=7391", false, true, WeChatAuthResponse{-2, "", "7391"}},
        {"wxa1b2c3://oauth?code=&state=7391", false, true, WeChatAuthResponse{-2, "", "7391"}},
        {"WXA1B2C3://oauth?code=abc&state=s%2Bt", false, true, WeChatAuthResponse{0, "abc", "s+t"}},
        {"wxother://oauth?code=abc&state=1", false, false, std::nullopt},
        {"wxa1b2c3://pay?code=abc&state=1", false, false, std::nullopt},
        {"wxa1b2c3://oauth?code=a%0Ab&state=1", false, false, std::nullopt},
        {"wxa1b2c3://oauth?code=a%20b&state=1", false, false, std::nullopt},
        {"", false, false, std::nullopt},
        {"wxa1b2c3://oauth/more?code=abc&state=1", false, false, std::nullopt},
        {"wxa1b2c3://oauth?code=abc&state=1&next=https://elsewhere.example", false, false, std::nullopt},
        {"wxa1b2c3://oauth?code=abc&code=def&state=1", false, false, std::nullopt},
        {"wxa1b2c3://oauth?code=abc&state=1#frag", false, false, std::nullopt},
        {"wxa1b2c3://me@oauth?code=abc&state=1", false, false, std::nullopt},
        {"wxa1b2c3://oauth:8080?code=abc&state=1", false, false, std::nullopt},
        {"https://links.example.com/app/wxa1b2c3/oauth/more?code=u1&state=4", true, false, std::nullopt},
        {"https://links.example.com/app/wxa1b2c3/oauth?code=u1&state=42", true, true, WeChatAuthResponse{0, "u1", "42"}},
        {"https://links.example.com/app/wxa1b2c3/pay?code=u1", true, false, std::nullopt},
        {"https://elsewhere.example.com/app/wxa1b2c3/oauth?code=u1", true, false, std::nullopt},
        {"http://links.example.com/app/wxa1b2c3/oauth?code=u1", true, false, std::nullopt},
    };
    QStringList logged;
    const int sink = Log::addSink([&](const QString &line) { logged << line; });
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.address);
        // Both lists are cleared for each case, so the counts below describe this address alone.
        delegate.responses.clear();
        logged.clear();
        const QUrl url(QString::fromUtf8(c.address));
        const bool handled = c.universal ? WeChatClient::handleOpenUniversalLink(url, &delegate)
                                         : WeChatClient::handleOpenURL(url, &delegate);
        EXPECT_EQ(handled, c.handled);
        ASSERT_EQ(delegate.responses.size(), c.response ? 1 : 0);
        if (c.response) {
            EXPECT_EQ(delegate.responses.first().errCode, c.response->errCode);
            EXPECT_EQ(delegate.responses.first().code, c.response->code);
            EXPECT_EQ(delegate.responses.first().state, c.response->state);
        }
        // Refusals are logged, and the code in the query never reaches the log.
        EXPECT_EQ(logged.size(), c.handled ? 0 : 1);
        for (const QString &line : std::as_const(logged))
            EXPECT_FALSE(line.contains("abc") || line.contains("u1")) << line.toStdString();
    }
    Log::removeSink(sink);
    // An overlong state is no answer of the messenger's.
    EXPECT_FALSE(WeChatClient::handleOpenURL(
        QUrl(QStringLiteral("wxa1b2c3://oauth?code=a&state=") + QString(600, u'x')), &delegate));
}

TEST_F(WeChatClientTest, RegistrationRefusesUnusableValues)
{
    // A space in the app id, an http link and a link without its closing slash are each refused.
    EXPECT_FALSE(WeChatClient::registerApp(QStringLiteral("wx a"), kLink));
    EXPECT_FALSE(WeChatClient::registerApp(kAppId, QStringLiteral("http://links.example.com/app/")));
    EXPECT_FALSE(WeChatClient::registerApp(kAppId, QStringLiteral("https://links.example.com/app")));
    EXPECT_EQ(WeChatClient::appId(), kAppId); // the earlier registration stays
}

TEST_F(WeChatClientTest, AuthRequestOpensTheMessengerWhenSomeProgramTakesIt)
{
    // Only the desktop knows whether a program takes the address, and says so later.
    std::function<void(bool)> desktopAnswer;
    // The opener keeps the answer callback instead of calling it. The test then decides when the
    // desktop answers and can check that sendAuthRequest returned before any answer came.
    Application::shared()->setURLOpener(
        Application::URLOpener([&](const QUrl &, const std::function<void(bool)> &answer) { desktopAnswer = answer; }));
    std::optional<bool> answered;
    QStringList logged;
    const int sink = Log::addSink([&](const QString &line) { logged << line; });
    EXPECT_TRUE(WeChatClient::sendAuthRequest({QStringLiteral("snsapi_userinfo"), QStringLiteral("12 34")},
                                              [&](bool sent) { answered = sent; }));
    ASSERT_TRUE(desktopAnswer);
    // sendAuthRequest returned true on starting the open, but its completion still waits for the
    // desktop's answer.
    EXPECT_FALSE(answered.has_value());
    // A false answer must reach the completion as false and log, exactly once, that no program
    // takes the messenger's addresses.
    desktopAnswer(false);
    Log::removeSink(sink);
    EXPECT_EQ(answered, false);
    EXPECT_EQ(logged.filter(QStringLiteral("no program takes the messenger's addresses")).size(), 1);

    // This opener answers true at once, so the completion has run by the time sendAuthRequest
    // returns.
    Application::shared()->setURLOpener([](const QUrl &) { return true; });
    Application::shared()->registerURLScheme(QStringLiteral("weixin"));
    EXPECT_TRUE(WeChatClient::isAppInstalled());
    ASSERT_TRUE(WeChatClient::sendAuthRequest({QStringLiteral("snsapi_userinfo"), QStringLiteral("12 34&x")},
                                              [&](bool sent) { answered = sent; }));
    EXPECT_EQ(answered, true);
    // There are two opened addresses: the one refused by the first opener and this one. The last
    // one is checked.
    ASSERT_EQ(Application::shared()->openedURLs().size(), 2);
    const QUrl opened = Application::shared()->openedURLs().last();
    EXPECT_EQ(opened.scheme(), QStringLiteral("weixin"));
    EXPECT_EQ(opened.host(), QStringLiteral("app"));
    EXPECT_EQ(opened.path(), QStringLiteral("/wxa1b2c3/auth/"));
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), QStringLiteral("snsapi_userinfo"));
    // The state holding a space and '&' decodes back intact, so it was escaped inside the query
    // and did not split it.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), QStringLiteral("12 34&x"));
}
