// The small rules behind the pages: what the bridge log shows, which pages are the school's own,
// and how a plain-text address is made loadable.
#include "app/config/AppConfig.h"
#include "app/session/LoginModel.h"
#include "app/web/BridgeLogMasker.h"
#include "app/web/LegacyPercentEscapes.h"
#include "app/web/TrustedPageOrigins.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"

#include <gtest/gtest.h>

// The masker works on parsed JSON and its result is written back out, so the expected texts list
// members in sorted key order; secret values become "***", even inside a JSON text carried as a
// string value, whose own spacing is kept.
TEST(BridgeLogMasker, HidesSecretValuesButKeepsNamesAndMembers)
{
    struct Case
    {
        const char *message;
        const char *shown;
    };
    // What is hidden depends on the member: regId and client_code inside a result text, the whole
    // result under onWechatResult2H5, code, regId and client_code in data, and the address and
    // coordinates of a location result; site_id, keep and a colour pass unchanged.
    const Case cases[] = {
        {R"({"handlerName":"getAppInfo","callbackId":"cb_1"})", R"({"callbackId":"cb_1","handlerName":"getAppInfo"})"},
        {R"({"responseId":"cb_1","responseData":{"result":"{\"im_type\" : 1, \"regId\": \"cid-9\", \"site_id\": \"s1\", \"client_code\": \"dev-7\"}"}})",
         R"({"responseData":{"result":"{\"im_type\" : 1, \"regId\": \"***\", \"site_id\": \"s1\", \"client_code\": \"***\"}"},"responseId":"cb_1"})"},
        {R"({"handlerName":"onWechatResult2H5","data":{"result":"wx-code"}})",
         R"({"data":{"result":"***"},"handlerName":"onWechatResult2H5"})"},
        {R"({"handlerName":"x","data":{"code":"c1","regId":"r","client_code":"d","keep":"k"}})",
         R"({"data":{"client_code":"***","code":"***","keep":"k","regId":"***"},"handlerName":"x"})"},
        {R"({"handlerName":"onGetBDLocation","data":{"result":"{\n  \"data\": {\n    \"addr\": \"北京市\",\n    \"latitude\": \"39.9\",\n    \"lontitude\": \"116.4\"\n  }\n}"}})",
         R"({"data":{"result":"{\n  \"data\": {\n    \"addr\": \"***\",\n    \"latitude\": \"***\",\n    \"lontitude\": \"***\"\n  }\n}"},"handlerName":"onGetBDLocation"})"},
        {R"({"handlerName":"changeStatusColor","data":{"color":"#000000"}})",
         R"({"data":{"color":"#000000"},"handlerName":"changeStatusColor"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const QVariant masked = BridgeLogMasker::mask(platform::jsonToVariant(c.message));
        EXPECT_EQ(QString::fromUtf8(platform::variantToJson(masked)), QString::fromUtf8(c.shown));
    }
}

// maskText works on free text: the values of the za and tza cookies and of the login_token and
// code query items are hidden, while pizza and plaza stay, so a name matches only on its own and
// not at the end of a longer word.
TEST(BridgeLogMasker, TextsLoseLoginCookiesAndTokens)
{
    const std::pair<const char *, const char *> cases[] = {
        {"cookies: za=z1; tza=t1; theme=dark", "cookies: za=***; tza=***; theme=dark"},
        {"GET https://s.test/do?action=a&login_token=tok&code=c9 failed", "GET https://s.test/do?action=a&login_token=***&code=*** failed"},
        {R"({"regId": "r1", "site_id": "s1"})", R"({"regId": "***", "site_id": "s1"})"},
        {"pizza=1 plaza=2", "pizza=1 plaza=2"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(BridgeLogMasker::maskText(QString::fromUtf8(text)), QString::fromUtf8(shown));
}

TEST(TrustedPageOrigins, OnlyTheOriginsOfTheSchoolsOwnAddressesAreTrusted)
{
    // The four base addresses, the stored redirect address, the local address and the CDN address
    // are where the accepted origins come from; home.example appears only in the redirect address.
    platform::Configuration::instance().setOverrides({
        {AppConfig::GrowthPortalBaseURL, "https://growth.example/"},
        {AppConfig::EvaluationPlatformBaseURL, "https://eval.example/"},
        {AppConfig::BasePlatformBaseURL, "https://base.example/"},
        {AppConfig::MainSiteBaseURL, "https://main.example/"},
    });
    platform::UserDefaults::standard()->setObject(QStringLiteral("https://home.example/site/index.html"), "redirect_url");
    LoginModel::sharedInstance()->setLocalUrl("http://local.school.test:8080/kp/");
    LoginModel::sharedInstance()->setKpCDN("https://cdn.school.test/kp/");

    // Only scheme, host and port are compared: host case does not matter, an explicit 443 equals
    // https's default, and paths and queries are ignored, while a changed scheme or port, or a
    // longer host, rejects the address.
    const std::pair<const char *, bool> cases[] = {
        {"https://home.example/other/page.html?x=1", true},
        {"https://HOME.example:443/", true},
        {"https://eval.example/kp/bj01", true},
        {"http://local.school.test:8080/anything", true},
        {"https://cdn.school.test/a.html", true},
        {"http://home.example/", false},                 // https configured: plain http is another origin
        {"http://home.example:443/", false},
        {"https://home.example:8443/", false},
        {"http://user:pw@home.example:1/", false},
        {"http://local.school.test/anything", false},    // the default port is not the configured one
        {"https://local.school.test:8080/anything", false},
        {"https://evil.example/", false},
        {"https://home.example.evil.test/", false},
        {"file:///home.example/index.html", false},
        {"ftp://home.example/", false},
        {"data:text/html,<p>home.example</p>", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto &[address, trusted] : cases)
        EXPECT_EQ(TrustedPageOrigins::isTrusted(QUrl(address)), trusted) << address;
}

TEST(LegacyPercentEscapes, EscapesWhatMayNotStandInAnAddress)
{
    // Spaces and non-ASCII characters are escaped as UTF-8 bytes, query and fragment signs are
    // kept, and a percent sign is itself escaped, so an existing %41 becomes %2541 rather than
    // staying an escape.
    const std::pair<const char *, const char *> cases[] = {
        {"http://a.test/a page.html", "http://a.test/a%20page.html"},
        {"http://a.test/协议", "http://a.test/%E5%8D%8F%E8%AE%AE"},
        {"http://a.test/p?q=1&r=a+b#top", "http://a.test/p?q=1&r=a+b#top"},
        {"http://a.test/%41\"<>{}|\\^`[]", "http://a.test/%2541%22%3C%3E%7B%7D%7C%5C%5E%60%5B%5D"},
        {"", ""},
    };
    for (const auto &[text, escaped] : cases)
        EXPECT_EQ(addingLegacyPercentEscapes(QString::fromUtf8(text)), QString::fromUtf8(escaped));
}
