/*
 * Checks that each RequestInterface operation builds exactly one request item of type 0 with its
 * own action, its own start and correctly typed parameters, and that the same values reach the
 * test server's query string. It also checks the screen-mode table behind the advert request's
 * resolution text. typed and typedParameters turn each parameter into "number x" or "text x", so a
 * case table can state type and value together.
 */
#include "PortalTestFixture.h"

using testsupport::CannedReply;

#include "app/portal/BaseRequestManager.h"
#include "app/ui/NSStringUtility.h"
#include "app/portal/RequestInterface.h"
#include "app/portal/RequestItem.h"

#include <QMetaType>

namespace {

class RequestOperationsTest : public PortalTestFixture
{
};

// Both sides of a parameter: the value and whether it went out as a number or a text.
QString typed(const QVariant &value)
{
    // Only Int and LongLong count as numbers. Any other type, including digits held as text, reads
    // as "text".
    const bool number = value.metaType().id() == QMetaType::Int || value.metaType().id() == QMetaType::LongLong;
    return (number ? "number " : "text ") + value.toString();
}

QMap<QString, QString> typedParameters(const QVariantMap &parameters)
{
    QMap<QString, QString> result;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        result.insert(it.key(), typed(it.value()));
    return result;
}

TEST_F(RequestOperationsTest, EachOperationSendsItsActionStartAndTypedParameters)
{
    server.setReply(CannedReply::json(R"({"code":200})"));
    // patriarchalLogin sends getUUIDkp() as its client code, so it is read once here to build the
    // expected text.
    const QString kp = getUUIDkp();
    struct Case { const char *name; std::function<void(ResponseBlock)> send; QString action; QString start;
                  QMap<QString, QString> params; };
    using M = QMap<QString, QString>;
    // Type conversions are part of each operation. bindGeTui takes dev_type as "1" and sends the
    // number 1, while accountBindWechat keeps login_type "1" as text. tokenLogin adds login_type
    // as the number 3, and a null user_id goes out as empty text.
    const Case cases[] = {
        {"patriarchalLogin", [](auto b) { RequestInterface::patriarchalLoginWithAccount("a", "p", b); },
         "kp/h5/login", "login_tea",
         M{{"user_code", "text a"}, {"user_pwd", "text p"}, {"app_type", "text IOS"}, {"client_code", "text " + kp}}},
        {"verifyAccount", [](auto b) { RequestInterface::verifyAccountWithUserNo("n", "c", b); },
         "cz/h5/login", "verifyAccount", M{{"user_no", "text n"}, {"card_no", "text c"}}},
        {"verifyAccount_tea", [](auto b) { RequestInterface::verifyPatriarchAccountWithUserName("n", "c", b); },
         "cz/h5/login", "verifyAccount_tea", M{{"user_name", "text n"}, {"card_no", "text c"}}},
        {"siteSearch", [](auto b) { RequestInterface::requsetSiteWithSearchkey("北京", b); },
         "cz/platform/site", "siteSearch", M{{"searchkey", "text 北京"}}},
        {"settingAccount", [](auto b) { RequestInterface::settingAccountWithUserID("i", "c", "p", b); },
         "cz/h5/login", "settingAccount", M{{"user_code", "text c"}, {"user_pwd", "text p"}, {"user_id", "text i"}}},
        {"settingAccount_tea", [](auto b) { RequestInterface::settingPatriarchAccountWithUserID("i", "c", "p", b); },
         "cz/h5/login", "settingAccount_tea", M{{"user_code", "text c"}, {"user_pwd", "text p"}, {"user_id", "text i"}}},
        {"tree", [](auto b) { RequestInterface::getSchoolDataWithResponse(b); }, "kp/platform/regions", "tree", M{}},
        {"appUpdateInfo", [](auto b) { RequestInterface::checkAppUpdateWithCurNo("7", "kova_zanq_p", b); },
         "base/platform/portal", "appUpdateInfo",
         M{{"cur_bulid_no", "text 7"}, {"app_name", "text kova_zanq_p"}, {"app_os", "text IOS"}}},
        {"bindIm", [](auto b) { RequestInterface::bindUserInfoEntrance("e", "s", "r", "u", 3, "i", "d", "a", b); },
         "kp/h5/third", "bindIm",
         M{{"entrance", "text e"}, {"site_id", "text s"}, {"reg_id", "text r"}, {"user_id", "text u"},
           {"user_type", "number 3"}, {"im_type", "text i"}, {"dev_type", "text d"}, {"app_type", "text a"}}},
        {"cndSite", [](auto b) { RequestInterface::requestSchoolInfo(b); }, "cz/platform/site", "cndSite", M{}},
        {"login", [](auto b) { RequestInterface::studentAndTeacherLoginWithAccount("a", "p", b); },
         "cz/h5/login", "login", M{{"user_code", "text a"}, {"user_pwd", "text p"}}},
        {"getSetting4App", [](auto b) { RequestInterface::requestSchoolLogo("10001", b); },
         "gpl/platform/portal", "getSetting4App", M{{"site_id", "text 10001"}}},
        {"listAd4App", [](auto b) { RequestInterface::requestAd(b); }, "gpl/platform/portal", "listAd4App",
         M{{"terminal", "text ios"}, {"resolution_pixel", "text 1125*2436"}}},
        {"bindGeTui", [](auto b) { RequestInterface::bindGeTuiWithC_id("cid", QString(), "1", b); },
         "gpl/common/hv/bind", "bindGeTui", M{{"c_id", "text cid"}, {"user_id", "text "}, {"dev_type", "number 1"}}},
        {"unBindGeTui", [](auto b) { RequestInterface::unbindGeTuiWithC_id("cid", "u", b); },
         "gpl/common/hv/bind", "unBindGeTui", M{{"c_id", "text cid"}, {"user_id", "text u"}}},
        {"login4AppWeixin", [](auto b) { RequestInterface::loginForAppWeixinWithCode("wx", 2, b); },
         "gpl/portal", "login4AppWeixin", M{{"code", "text wx"}, {"type", "number 2"}}},
        {"login4H5 binding", [](auto b) {
             RequestInterface::accountBindWechatWithUserCode("a", "p", "u", "o", "n", "t", "s", "WEIXIN", "1", b); },
         "gpl/portal", "login4H5",
         M{{"user_code", "text a"}, {"user_pwd", "text p"}, {"union_id", "text u"}, {"open_id", "text o"},
           {"nick", "text n"}, {"timestamp", "text t"}, {"sign", "text s"}, {"bind_type", "text WEIXIN"},
           {"login_type", "text 1"}}},
        {"login4H5 token", [](auto b) { RequestInterface::tokenLogin("tok", b); },
         "gpl/portal", "login4H5", M{{"login_token", "text tok"}, {"login_type", "number 3"}}},
        {"agreement user", [](auto b) { RequestInterface::requestAgreementUser(b); },
         "gpl/platform/portal", "agreement", M{{"type", "number 1"}}},
        {"agreement privacy", [](auto b) { RequestInterface::requestAgreementPrivacy(b); },
         "gpl/platform/portal", "agreement", M{{"type", "number 2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PortalAnswer answer;
        c.send(recorder(answer));
        // Read before waiting, while the request is in flight. The next case again expects exactly
        // one item, so this one must be gone by then.
        const auto items = BaseRequestManager::sharedInstance()->connectItems();
        ASSERT_EQ(items.size(), 1);
        const std::shared_ptr<RequestItem> item = items.begin().value();
        EXPECT_EQ(item->type(), 0);
        EXPECT_EQ(item->action(), c.action);
        EXPECT_EQ(item->start(), c.start);
        EXPECT_EQ(typedParameters(item->params()), c.params);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answer.calls == 1; }));
        EXPECT_EQ(answer.status, 200);
        const auto &received = server.requests().last();
        EXPECT_EQ(received.queryValue("start"), c.start);
        for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
            EXPECT_EQ(received.queryValue(it.key()), it.value().section(' ', 1)) << it.key().toStdString();
    }
}

// Known modes map to their own text, and unknown ones such as 1080x1920 or 750x960 fall back to
// "1284*2778". Width 1 with height 2436 still gives "1125*2436".
TEST(AdvertResolutionTest, ScreenModeTable)
{
    struct Case { QSizeF mode; QString sent; };
    const Case cases[] = {
        {{640, 960}, "640*960"},   {{640, 1136}, "640*1136"},  {{750, 1334}, "750*1334"},
        {{1242, 2208}, "1242*2208"}, {{828, 1792}, "828*1792"}, {{1125, 2436}, "1125*2436"},
        {{1242, 2688}, "1242*2688"}, {{1080, 2340}, "1080*2340"}, {{1170, 2532}, "1170*2532"},
        {{1080, 1920}, "1284*2778"}, {{750, 960}, "1284*2778"},  {{1, 2436}, "1125*2436"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RequestInterface::resolutionPixel(c.mode), c.sent) << c.mode.width() << "x" << c.mode.height();
}

} // namespace
