// The sign-in screen: its scaled layout, the checks of both sign-in roads in their order, the
// outcomes against a portal on 127.0.0.1, the WeChat reply handling and the school choice.
#include "SigninPortal.h"

#include "app/session/LoginModel.h"
#include "app/ui/QXToast.h"
#include "app/portal/RequestInterface.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/LoginViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/account/LoginViewModel.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/LogLines.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

using testsupport::CannedReply;
using testsupport::waitUntil;

namespace {

// Four schools in three sections. B holds 北京第一中学. C holds 成都七中 then 长沙实验小学, because CD sorts
// before CS. X holds 厦门外国语学校. pickSchool addresses them by these positions, e.g. (1, 1) is
// Changsha. The marks cover the number 0, the strings "1" and "0", and no mark at all.
const QByteArray kSchools = R"({"code":200,"data":{"list":[
    {"full_name":"北京第一中学","site_code":"bj01","is_local":0,"site_id":"11"},
    {"full_name":"长沙实验小学","site_code":"cs01","is_local":"1","url":"http://own/cs","url_kp":"http://own/cskp","site_id":"12"},
    {"full_name":"厦门外国语学校","site_code":"xm01","is_local":"0","site_id":"13"},
    {"full_name":"成都七中","site_code":"cd07","site_id":"14"}]}})";

// Each test builds the screen itself through start(), with the jurisdiction notice marked as seen
// and a settings reply ready. TearDown lifts any reachability override so no later test inherits
// an offline status.
class LoginScreenTest : public SigninPortal
{
protected:
    void SetUp() override
    {
        SigninPortal::SetUp();
        // Marking the notice as seen keeps it from covering the screen and taking its taps. The
        // first-start test removes this key to bring the notice back.
        platform::UserDefaults::standard()->setBool(true, "JurisdictionNotice");
        // Every school pick asks for that school's settings, so a default answer with an empty
        // logo is ready from the start.
        replies["getSetting4App"] = CannedReply::json(R"({"code":200,"data":{"h5_logo":"","name":"北京第一中学"}})");
    }
    void TearDown() override
    {
        platform::Reachability::shared()->setStatusOverride(std::nullopt);
        SigninPortal::TearDown();
    }

    // Screen size and scale go into the configuration before the window exists, so the screen lays
    // out from the configured values. The two layout passes at the end make the frames final
    // before any test measures them.
    void start(double width = 375, double height = 812, double scale = 3)
    {
        platform::Configuration::instance().setValue(
            "screen", QVariantMap{{"width", width}, {"height", height}, {"scale", scale}});
        window = std::make_unique<platform::Window>();
        screen = new LoginViewController2(window.get());
        screen->setIsPatriarch(true);
        navigation = new platform::NavigationController(screen, window.get());
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        screen->view()->layoutIfNeeded();
    }
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    // A tap goes to the window at the view's centre, so whatever lies on top there receives it.
    // The first-start test relies on this.
    void tap(platform::View *view) { window->tapAt(onWindow(view).center()); }
    // The text of the message shown last on a view (the window when none is given).
    QString shownMessage(platform::View *on = nullptr) const
    {
        // Returns an empty string when no overlay is attached to the view.
        platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(on ? on : window.get());
        return overlay ? overlay->labelText() : QString();
    }
    void fill(const QString &account, const QString &password, bool consent)
    {
        screen->accountField()->typeText(account);
        screen->passWordField()->typeText(password);
        // Consent is set by selecting the box directly, without a tap.
        screen->userInstructionsBtn()->setSelected(consent);
    }
    // Picks a school through the school list, as the user does.
    void pickSchool(int section, int row)
    {
        // The list reply is installed for every pick, since each pick opens a new list that
        // fetches afresh.
        replies["cndSite"] = CannedReply::json(kSchools);
        tap(screen->chooseSchoolLabel());
        auto *navigationShown = presented();
        ASSERT_NE(navigationShown, nullptr);
        auto *list = qobject_cast<ChooseSchoolViewController *>(
            static_cast<platform::NavigationController *>(navigationShown)->topViewController());
        ASSERT_NE(list, nullptr);
        // Three sections, B, C and X, mean the reply is in. The one-second advance lets the
        // loading overlay go and the window take touches again, so the row tap lands. After the
        // tap the list must already be dismissed.
        ASSERT_TRUE(waitUntil([&] { return list->tableView()->numberOfSections() == 3; }));
        platform::Clock::advance(1);
        list->tableView()->tapRow({section, row});
        ASSERT_EQ(presented(), nullptr);
    }
    // What the screen presents (presentations go through its navigation controller).
    platform::ViewController *presented() const
    {
        // The screen's own presentation is checked first, then the navigation controller's.
        return screen->presentedViewController() ? screen->presentedViewController()
                                                 : navigation->presentedViewController();
    }
    void post(const QString &code, const QString &state)
    {
        // Posts the notification that carries an authorisation answer: its code and the state of
        // the request it answers.
        platform::NotificationCenter::defaultCenter()->post("WechatAuthCode", QVariantMap{{"code", code}, {"state", state}});
    }

    std::unique_ptr<platform::Window> window;
    LoginViewController2 *screen = nullptr;
    platform::NavigationController *navigation = nullptr;
};

struct LayoutCase
{
    double width, height, scale;
    double gap;          // forgot-password button below the sign-in button
    double wechatBottom; // WeChat button's bottom above the view's bottom
};

} // namespace

TEST_F(LoginScreenTest, LayoutNumbersAtThreeWidths)
{
    // w scales lengths by width over 375, e.g. at width 320 the logo is 38 × 0.8533 ≈ 32.43 wide.
    // The WeChat bottom follows (inset + 20w) × w, with an inset of 34 for the 812, 896 and 844
    // heights and 0 otherwise. At width 414, w is 1.104 and (34 + 22.08) × 1.104 ≈ 61.91.
    const LayoutCase cases[] = {
        {375, 812, 3, 21, 54},        // 2436-pixel mode: a home indicator
        {375, 667, 2, 21, 20},        // 1334: none
        {320, 568, 2, 19, 14.5636},   // 1136: (0 + 20w) x w
        {414, 896, 2, 23, 61.9123},   // 1792: (34 + 20w) x w
        {390, 844, 3, 23, 56.992},    // 2532
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.width);
        start(c.width, c.height, c.scale);
        const double w = c.width / 375;
        const QRectF logo = onWindow(screen->logo());
        EXPECT_NEAR(logo.top(), 107, 0.01) << "a fixed offset";
        EXPECT_NEAR(logo.width(), 38 * w, 0.01);
        EXPECT_NEAR(logo.height(), 42 * w, 0.01);
        EXPECT_NEAR(logo.center().x(), c.width / 2, 0.01);
        EXPECT_NEAR(onWindow(screen->titleLabel()).top() - logo.bottom(), 17, 0.01);
        EXPECT_NEAR(onWindow(screen->titleLabel()).width(), 200 * w, 0.01);
        const QRectF button = onWindow(screen->loginBtn());
        EXPECT_NEAR(button.width(), 224 * w, 0.01);
        EXPECT_NEAR(button.height(), 40 * w, 0.01);
        EXPECT_NEAR(screen->loginBtn()->cornerRadius(), 20 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->forgetPwdBtn()).top() - button.bottom(), c.gap, 0.01);
        EXPECT_NEAR(c.height - onWindow(screen->wechatLoginBtn()).bottom(), c.wechatBottom, 0.01);
        EXPECT_TRUE(screen->wechatLoginBtn()->bounds().contains(screen->wechatLoginBtn()->imageView()->frame()))
            << "the WeChat picture fits its button";
        EXPECT_NEAR(onWindow(screen->accountField()).width(), 278 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->chooseSchoolLabel()).width(), 267 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->userInstructionsBtn()).width(), 20 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->userInstructionsLabel()).left(), onWindow(screen->userInstructionsBtn()).right(), 0.01);
        EXPECT_NEAR(onWindow(screen->userInstructionsLabel()).height(), 30 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->leftlineView()).left(), 37.5 * w, 0.01);
        EXPECT_NEAR(onWindow(screen->leftlineView()).right(), onWindow(screen->thirdLoginLabel()).left(), 0.01);
        EXPECT_NEAR(onWindow(screen->rightlineView()).right(), c.width - 37.5 * w, 0.01);
        // The window is dropped after each case so the next start() builds everything anew.
        window.reset();
    }
}

TEST_F(LoginScreenTest, FirstStartWithNothingStored)
{
    // Without the key, the jurisdiction notice is added as the screen view's last subview. A stale
    // organization is set first, to show that starting with no stored site code empties it.
    platform::UserDefaults::standard()->removeObjectForKey("JurisdictionNotice");
    RequestInterface::setOrganization("stale");
    start();
    EXPECT_EQ(screen->chooseSchoolLabel()->text(), "选择学校");
    EXPECT_EQ(screen->chooseSchoolLabel()->textColor(), QColor("#CCCCCC"));
    EXPECT_FALSE(screen->wechatLoginBtn()->isHidden());
    EXPECT_FALSE(screen->thirdLoginLabel()->isHidden());
    EXPECT_TRUE(RequestInterface::getCurrentOrganization().isEmpty());
    EXPECT_TRUE(qobject_cast<JurisdictionNoticeView *>(screen->view()->subviews().last()));
    EXPECT_TRUE(platform::Reachability::shared()->isMonitoring());
    // The notice takes the taps meant for the screen.
    tap(screen->loginBtn());
    EXPECT_TRUE(shownMessage().isEmpty());
}

TEST_F(LoginScreenTest, StoredSchoolAndHiddenWechatAreApplied)
{
    // A stored school shows in the row in the darker 102, 102, 102 instead of the #CCCCCC
    // placeholder. Its site code becomes the current organization as soon as the screen starts.
    LoginModel::sharedInstance()->setSchool("北京第一中学");
    LoginModel::sharedInstance()->setSiteCode("bj01");
    LoginModel::sharedInstance()->setIsHiddenWechatLogin(true);
    start();
    EXPECT_EQ(screen->chooseSchoolLabel()->text(), "北京第一中学");
    EXPECT_EQ(screen->chooseSchoolLabel()->textColor(), QColor(102, 102, 102));
    EXPECT_TRUE(screen->wechatLoginBtn()->isHidden());
    EXPECT_TRUE(screen->leftlineView()->isHidden());
    EXPECT_EQ(screen->siteCode(), "bj01");
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "bj01");
}

TEST_F(LoginScreenTest, PasswordChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        bool online;
        bool school;
        const char *account;
        const char *password;
        bool consent;
        const char *message;
        const char *organization; // after the tap
    };
    // The checks run in case order: network first, so offline with every field empty still reports
    // the network, then school, account, password and consent. Once a school is set, the tap makes
    // it the current organization even when a later check stops the sign-in. No case sends a
    // sign-in request.
    const Case cases[] = {
        {"offline, all empty", false, false, "", "", false, "没有网络连接...", ""},
        {"no school", true, false, "a", "p", true, "请选择学校", ""},
        {"no account", true, true, "", "p", true, "请输入您的账号", "bj01"},
        {"no password", true, true, "a", "", true, "请输入您的密码", "bj01"},
        {"consent not ticked", true, true, "a", "p", false, "请勾选已阅读同意《用户协议》和《隐私政策》", "bj01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoginModel::sharedInstance()->setSiteCode(c.school ? "bj01" : QString());
        start();
        // The organization is emptied after start(), which sets it from any stored site code, so
        // the last column reflects only what the tap did.
        RequestInterface::setOrganization("");
        platform::Reachability::shared()->setStatusOverride(
            c.online ? platform::Reachability::ReachableViaWiFi : platform::Reachability::NotReachable);
        fill(c.account, c.password, c.consent);
        tap(screen->loginBtn());
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(RequestInterface::getCurrentOrganization(), c.organization);
        EXPECT_TRUE(requestsFor("login4H5").isEmpty());
        // Two seconds let the message go before the next case builds a new screen.
        platform::Clock::advance(2);
        window.reset();
    }
}

TEST_F(LoginScreenTest, WechatChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        const char *siteCode;
        const char *school; // stored school shown in the row
        bool consent;
        const char *message;
    };
    // An empty site code and an empty stored school give the same message. Every case is offline,
    // yet no network message appears on this road.
    const Case cases[] = {
        {"no site code", "", "北京第一中学", true, "请先选择学校"},
        {"row still the placeholder", "bj01", "", true, "请先选择学校"},
        {"consent not ticked", "bj01", "北京第一中学", false, "请勾选已阅读同意《用户协议》和《隐私政策》"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoginModel::sharedInstance()->setSiteCode(c.siteCode);
        LoginModel::sharedInstance()->setSchool(c.school);
        start();
        platform::Reachability::shared()->setStatusOverride(platform::Reachability::NotReachable);
        screen->userInstructionsBtn()->setSelected(c.consent);
        tap(screen->wechatLoginBtn());
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_TRUE(screen->pendingWechatStates().isEmpty());
        platform::Clock::advance(2);
        window.reset();
    }
    // With every check passed the request leaves, also without a network.
    start();
    screen->userInstructionsBtn()->setSelected(true);
    tap(screen->wechatLoginBtn());
    // One pending state means one authorisation request has left; a later reply must carry that
    // state to be taken.
    EXPECT_EQ(screen->pendingWechatStates().size(), 1);
    EXPECT_EQ(screen->loginViewModel()->school(), "北京第一中学");
}

// The toast on the key window, if one shows.
QString shownToast(platform::Window *window)
{
    // Only the window's direct subviews are searched, and the first label with the toast tag wins;
    // an empty string means no toast.
    for (platform::View *view : window->subviews()) {
        auto *label = qobject_cast<platform::Label *>(view);
        if (label && label->tag() == QXToast::kToastTag)
            return label->text();
    }
    return {};
}

TEST_F(LoginScreenTest, WechatWithoutAProgramForTheMessengersAddressTellsThePerson)
{
    LoginModel::sharedInstance()->setSiteCode("bj01");
    LoginModel::sharedInstance()->setSchool("北京第一中学");
    platform::WeChatClient::registerApp("wxtest0123456789ab", "https://links.example/zanq/");
    start();
    // Log lines are captured from here on, for the check on the missing program.
    testsupport::LogLines log;
    // The desktop answers later that nothing takes the address, as gio does.
    std::function<void(bool)> desktopAnswer;
    // The URL opener is replaced by one that only keeps the answer callback, so the test decides
    // when and how the desktop answers.
    platform::Application::shared()->setURLOpener(
        platform::Application::URLOpener([&](const QUrl &, const std::function<void(bool)> &answer) { desktopAnswer = answer; }));
    screen->userInstructionsBtn()->setSelected(true);
    tap(screen->wechatLoginBtn());
    ASSERT_TRUE(desktopAnswer);
    // Nothing shows while the answer is outstanding; the toast appears only after a negative
    // answer.
    EXPECT_EQ(shownToast(window.get()), "");
    desktopAnswer(false);
    EXPECT_EQ(shownToast(window.get()), "请先安装微信");
    EXPECT_TRUE(log.contains("no program takes the messenger's addresses"));
    platform::Clock::advance(3);
    EXPECT_EQ(shownToast(window.get()), "") << "the toast goes by itself";
}

TEST_F(LoginScreenTest, PasswordSignInStoresTheAccountAndClearsTheFields)
{
    // Besides the token in the body, the reply sets a cookie through its headers.
    CannedReply reply = CannedReply::json(R"({"code":200,"data":{"login_token":"tok","user":{"user_id":"u1"}}})");
    reply.headers = {{"Set-Cookie", "za=1; Path=/"}};
    replies["login4H5"] = reply;
    start();
    // Its mark is the number 0.
    pickSchool(0, 0); // 北京第一中学, not local
    fill("parent01", "pw-123", true);
    tap(screen->loginBtn());
    // The overlay is on the screen's view, not the window, and reads 登录中 while the request is out.
    ASSERT_NE(platform::ProgressOverlay::overlayFor(screen->view()), nullptr);
    EXPECT_EQ(platform::ProgressOverlay::overlayFor(screen->view())->labelText(), "登录中");
    ASSERT_TRUE(waitUntil([&] { return LoginModel::sharedInstance()->isLogin(); }));
    LoginModel *login = LoginModel::sharedInstance();
    EXPECT_EQ(login->userName(), "parent01");
    EXPECT_EQ(login->password(), "pw-123");
    EXPECT_EQ(login->school(), "北京第一中学");
    EXPECT_FALSE(login->isHiddenWechatLogin());
    EXPECT_EQ(screen->accountField()->text(), "");
    EXPECT_EQ(screen->passWordField()->text(), "");
    const auto sent = requestsFor("login4H5");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].queryValue("bind_type"), "");
    EXPECT_TRUE(sent[0].path().contains("bj01")) << "the request carries the chosen school";
    EXPECT_FALSE(platform::UserDefaults::standard()->dictionaryRepresentation().values().contains("pw-123"))
        << "the password is kept in the keychain only";
    // One second later the overlay is gone.
    platform::Clock::advance(1);
    EXPECT_EQ(platform::ProgressOverlay::overlayFor(screen->view()), nullptr);
}

TEST_F(LoginScreenTest, ARefusedSignInShowsThePortalTextHalfASecondLater)
{
    replies["login4H5"] = CannedReply::json(R"({"code":1001,"msg":"账号或密码错误"})");
    start();
    pickSchool(0, 0);
    fill("parent01", "wrong", true);
    tap(screen->loginBtn());
    // The test waits on the command, not the overlay. When the command finishes, the overlay still
    // reads 登录中, and the portal's text replaces it only half a second later.
    ASSERT_TRUE(waitUntil([&] { return !screen->loginViewModel()->loginCommand()->isExecuting(); }));
    EXPECT_EQ(platform::ProgressOverlay::overlayFor(screen->view())->labelText(), "登录中");
    platform::Clock::advance(0.5);
    EXPECT_EQ(shownMessage(screen->view()), "账号或密码错误");
    EXPECT_EQ(screen->accountField()->text(), "parent01") << "fields keep their text";
    EXPECT_TRUE(screen->userInstructionsBtn()->isSelected());
    EXPECT_FALSE(LoginModel::sharedInstance()->isLogin());
}

TEST_F(LoginScreenTest, WechatRepliesAreTakenOnlyForThisScreensRequest)
{
    // The test expects the 8888 answer, with its union and open ids, to open the binding screen.
    replies["login4AppWeixin"] = CannedReply::json(R"({"code":8888,"data":{"union_id":"U","open_id":"O"}})");
    platform::WeChatClient::registerApp("wxtest0123456789ab", "https://links.example/zanq/");
    // Registering the scheme makes the opened URL recorded, so the test can look for the state
    // inside it.
    platform::Application::shared()->registerURLScheme("weixin");
    start();
    pickSchool(0, 0);
    screen->userInstructionsBtn()->setSelected(true);
    tap(screen->wechatLoginBtn());
    const QString state = *screen->pendingWechatStates().begin();
    ASSERT_EQ(platform::Application::shared()->openedURLs().size(), 1);
    EXPECT_TRUE(platform::Application::shared()->openedURLs().first().toString().contains(state));

    // Replies come in this order. First a foreign state, which is dropped. Then this screen's
    // state with an empty code, which shows 授权失败 and consumes the state. Then the same state with
    // a real code, which is ignored because the state is gone.
    post("code-x", "web-home-state");
    EXPECT_TRUE(requestsFor("login4AppWeixin").isEmpty());
    EXPECT_TRUE(shownMessage().isEmpty()) << "another page's reply is ignored silently";
    post("", state);
    EXPECT_EQ(shownMessage(), "授权失败");
    EXPECT_TRUE(screen->pendingWechatStates().isEmpty());
    post("code-1", state);
    EXPECT_TRUE(requestsFor("login4AppWeixin").isEmpty()) << "a state is taken once";

    // A new request, answered with an unbound code: the binding screen opens with its parameters.
    platform::Clock::advance(2); // the message goes away
    // The second tap makes a fresh state. The reply carrying it sends the code with type 2 and, on
    // the 8888 answer, presents the binding screen full screen with the reply data and the chosen
    // school.
    tap(screen->wechatLoginBtn());
    ASSERT_EQ(screen->pendingWechatStates().size(), 1);
    post("code-2", *screen->pendingWechatStates().begin());
    ASSERT_TRUE(waitUntil([&] { return presented() != nullptr; }));
    EXPECT_EQ(requestsFor("login4AppWeixin").first().queryValue("code"), "code-2");
    EXPECT_EQ(requestsFor("login4AppWeixin").first().queryValue("type"), "2");
    auto *shown = static_cast<platform::NavigationController *>(presented());
    auto *binding = qobject_cast<AuthLoginViewController *>(shown->topViewController());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->params().toMap().value("union_id"), "U");
    EXPECT_EQ(binding->school(), "北京第一中学");
    EXPECT_EQ(shown->modalPresentationStyle(), platform::ModalPresentationStyle::FullScreen);
}

TEST_F(LoginScreenTest, ChoosingSchoolsSetsTheLocalMarkAndTheLogo)
{
    // A logo address without a scheme is loaded over https (nothing listens on that port).
    const QString logoAddress = QStringLiteral("//127.0.0.1:%1/l.png").arg(testsupport::closedPort());
    replies["getSetting4App"] = CannedReply::json(
        QStringLiteral(R"({"code":200,"data":{"h5_logo":"%1","name":"长沙实验小学"}})").arg(logoAddress).toUtf8());
    start();
    LoginModel *login = LoginModel::sharedInstance();
    pickSchool(1, 1); // 长沙实验小学: "1", local
    EXPECT_EQ(screen->siteCode(), "cs01");
    EXPECT_EQ(screen->chooseSchoolLabel()->text(), "长沙实验小学");
    EXPECT_TRUE(login->isLocal());
    EXPECT_TRUE(screen->wechatLoginBtn()->isHidden());
    EXPECT_EQ(login->localUrl(), "http://own/cs");
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "") << "choosing changes only the screen's site code";
    ASSERT_TRUE(waitUntil([&] { return screen->titleLabel()->text() == "长沙实验小学"; }));
    // The settings request names the school by its site id, 12, not by its site code.
    EXPECT_EQ(requestsFor("getSetting4App").last().queryValue("site_id"), "12");
    // The address has no scheme, so the failure is logged with https: in front. The check waits
    // because the failure arrives later.
    EXPECT_TRUE(waitUntil([&] { return logCount("no image from https:" + logoAddress) == 1; }));

    // A school marked "0" brings the WeChat button back but leaves the stored local addresses from
    // the earlier pick.
    pickSchool(2, 0); // 厦门外国语学校: "0", not local
    EXPECT_FALSE(login->isLocal());
    EXPECT_FALSE(screen->wechatLoginBtn()->isHidden());
    EXPECT_EQ(login->localUrl(), "http://own/cs") << "the local addresses stay";
    tap(screen->userInstructionsBtn());
    ASSERT_TRUE(screen->userInstructionsBtn()->isSelected());
    // Section 1 row 0 is 成都七中, sorted before Changsha. With no mark it counts as local on this
    // screen, and its missing address replaces the stored one with a null.
    pickSchool(1, 0); // 成都七中: no mark at all, local
    EXPECT_TRUE(login->isLocal());
    EXPECT_TRUE(screen->wechatLoginBtn()->isHidden());
    EXPECT_TRUE(screen->thirdLoginLabel()->isHidden());
    EXPECT_TRUE(login->localUrl().isNull()) << "a local school's missing address is stored as missing";
    EXPECT_FALSE(screen->userInstructionsBtn()->isSelected()) << "reappearing clears the consent box";
}

// The two sign-in screens read a school's local mark differently: this one treats every mark as
// local but the ones whose text is "0"; the older one only a present, non-null mark with a
// non-zero integer value.
TEST(SchoolLocalMarkTest, EachSignInScreenReadsTheMarkByItsOwnRule)
{
    // Examples from the table: " 0", "0.0" and a list holding "0" count as local here because none
    // is the text "0", but not on the older screen. Only 1, "1", "2" and true are local on both.
    const struct
    {
        QVariant mark;
        bool local;      // on the sign-in screen
        bool olderLocal; // on the older sign-in screen
    } cases[] = {
        {qint64(0), false, false},       {0.0, false, false},         {QString("0"), false, false},
        {false, false, false},           {qint64(1), true, true},     {QString("1"), true, true},
        {QString("2"), true, true},      {true, true, true},          {QVariant(), true, false},
        {QVariant::fromValue(nullptr), true, false},                  {QString(""), true, false},
        {QString("abc"), true, false},   {QString(" 0"), true, false}, {QString("0.0"), true, false},
        {0.5, true, false},              {QVariantList{"0"}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(platform::describe(c.mark).toStdString());
        EXPECT_EQ(LoginViewController2::marksLocal(c.mark), c.local);
        EXPECT_EQ(LoginViewController::marksLocal(c.mark), c.olderLocal);
    }
}

TEST_F(LoginScreenTest, PendingMessageShowsOnceWhenTheAdvertEnds)
{
    start();
    // The message waits for the advert-finished notification. It then shows on the screen's view
    // and the stored message is emptied, so a second notification two seconds later shows nothing.
    screen->setMessage("登录已过期");
    platform::NotificationCenter::defaultCenter()->post("splashAdShowFinish");
    EXPECT_EQ(shownMessage(screen->view()), "登录已过期");
    EXPECT_EQ(screen->message(), "");
    platform::Clock::advance(2);
    platform::NotificationCenter::defaultCenter()->post("splashAdShowFinish");
    EXPECT_EQ(platform::ProgressOverlay::overlayFor(screen->view()), nullptr);
}

TEST_F(LoginScreenTest, ForgotPasswordNoticeOpensAndCloses)
{
    start();
    tap(screen->forgetPwdBtn());
    QPointer<AlertView> first = screen->alertView();
    ASSERT_FALSE(first.isNull());
    QCoreApplication::processEvents(); // the layout pass places the notice's panel
    EXPECT_EQ(screen->view()->subviews().last(), first.data());
    // Tapping the notice's button removes it from the screen's view; the next tap on the button
    // creates a different notice.
    tap(first->button());
    EXPECT_FALSE(screen->view()->subviews().contains(first.data()));
    tap(screen->forgetPwdBtn());
    EXPECT_NE(screen->alertView(), first.data()) << "a new notice for every tap";
}

TEST_F(LoginScreenTest, AgreementLinksOpenTheTextsInTheInAppPage)
{
    replies["agreement"] = CannedReply::json(R"({"code":200,"data":"<p>隐私政策正文</p>"})");
    start();
    // A link name that is not an agreement link makes no request.
    screen->didSelectLink(screen->userInstructionsLabel(), "other");
    EXPECT_TRUE(requestsFor("agreement").isEmpty());
    screen->didSelectLink(screen->userInstructionsLabel(), "privacy");
    ASSERT_TRUE(waitUntil([&] { return presented() != nullptr; }));
    // The privacy link asks for agreement type 2. The returned HTML opens in the in-app page
    // inside a navigation controller with a black bar.
    EXPECT_EQ(requestsFor("agreement").first().queryValue("type"), "2");
    auto *shown = qobject_cast<platform::NavigationController *>(presented());
    ASSERT_NE(shown, nullptr);
    auto *page = qobject_cast<QXOutLinkViewController *>(shown->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->htmlStr(), "<p>隐私政策正文</p>");
    EXPECT_EQ(page->titleStr(), "隐私政策");
    EXPECT_TRUE(page->scrollEnabled());
    EXPECT_EQ(shown->navigationBar()->standardAppearance()->backgroundColor, QColor(Qt::black));
}
