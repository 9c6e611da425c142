// The earlier sign-in screen against the local portal: the region tree and its pickers, the
// field taps, the checks of both sign-in roads in their order, what a sign-in stores, and the
// road to the activation screen.
#include "QStringPrinter.h"

#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/LoginViewController.h"
#include "app/account/LoginViewModel.h"
#include "app/signin/PActivateViewController.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AddressPickerSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerColumn.h"
#include "platform/ui/PickerSheet.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestHttpServer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalReply;
using portalsim::PortalSimulator;
using testsupport::waitUntil;

namespace {

// Fixture for the sign-in screen against the portal simulator. Tests build the screen through
// start or startAtSchool, drive it by taps, direct delegate calls and posted notifications, then
// read results from the progress overlay and the shared LoginModel.
class OlderSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A zero return from start is treated as failure, and the test stops before any screen is
        // built.
        ASSERT_NE(portal.start(), 0);
        // Points the app's configuration at the simulator's port, so every portal request the
        // screen makes reaches the handlers set on portal.
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(portal.port()));
        // With this flag set the jurisdiction notice is not expected on start; the agreement-links
        // test removes the key to see the notice view.
        platform::UserDefaults::standard()->setBool(true, "JurisdictionNotice");
    }
    // The reachability override is process-wide, so clearing it here keeps the offline case of the
    // password checks from leaking into later tests.
    void TearDown() override { platform::Reachability::shared()->setStatusOverride(std::nullopt); }

    // Shows the screen in a navigation controller and waits for the region tree's reply.
    void start(bool patriarch = true)
    {
        window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 812));
        // The patriarch flag goes straight to setIsPatriarch; the activation cases show that false
        // keeps the parents' activation screen from being pushed.
        screen = new LoginViewController(window.get());
        screen->setIsPatriarch(patriarch);
        navigation = new platform::NavigationController(screen, window.get());
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // waitUntil polls until the screen's overlay is absent or hidden, which marks the end of
        // the region tree request; a timeout fails the test through ASSERT_TRUE.
        ASSERT_TRUE(waitUntil([&] {
            platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(screen->view());
            return !overlay || !overlay->isShowing();
        }));
        // One clock unit passes, so steps the screen delayed during loading have run before the
        // test acts.
        platform::Clock::advance(1);
    }
    // The screen with a school already chosen (as a stored earlier sign-in leaves it).
    void startAtSchool(bool patriarch = true)
    {
        // The region and school go into the shared LoginModel before the screen exists, so its
        // fields start filled. The model outlives each screen, so table cases reset these values
        // themselves.
        LoginModel *login = LoginModel::sharedInstance();
        login->setProvinces("北京");
        login->setCity("北京");
        login->setSchool("北京第一中学");
        login->setSiteCode("bj01");
        start(patriarch);
    }
    // Converting with a null target gives window coordinates, which is what Window::tapAt expects.
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    void tap(platform::View *view)
    {
        // Pending events run first, so layout and deferred updates are done before the tap point
        // is computed.
        QCoreApplication::processEvents();
        window->tapAt(onWindow(view).center());
    }
    QString shownMessage(platform::View *on = nullptr) const
    {
        // With no view given the overlay is looked up on the window. No overlay yields an empty
        // string, which the tables compare with "" for cases that show nothing.
        platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(on ? on : window.get());
        return overlay ? overlay->labelText() : QString();
    }
    // Relies on a shown message being gone after two clock units. Table cases call it between rows
    // so one row's text is not read by the next.
    void clearMessages() { platform::Clock::advance(2); }
    // Null when no region sheet is open, as the checks after confirm and cancel expect.
    platform::PickerSheet *picker() const { return platform::AddressPickerSheet::shared()->sheet(); }
    platform::PickerSheet *schoolPicker() const
    {
        const QList<platform::View *> views = window->subviews();
        // Scans from the topmost subview down for a showing PickerSheet tagged 1. The newest open
        // school sheet is found even while an older, closed one is still attached.
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            auto *sheet = qobject_cast<platform::PickerSheet *>(*it);
            if (sheet && sheet->tag() == 1 && sheet->isShowing())
                return sheet;
        }
        return nullptr;
    }
    // Chooses province and city in the open region picker and confirms.
    void chooseRegion(const QString &province, const QString &city)
    {
        platform::PickerColumn *provinces = picker()->column(0);
        // indexOf gives -1 for a name not in the column, so callers must pass names present in the
        // current tree.
        provinces->chooseRow(provinces->items().indexOf(province));
        // The city column is read only after the province row is chosen, so its items are that
        // province's cities.
        platform::PickerColumn *cities = picker()->column(1);
        cities->chooseRow(cities->items().indexOf(city));
        tap(picker()->confirmButton());
    }
    void post(const QString &code, const QString &state)
    {
        // Posts a WechatAuthCode notification carrying the code and the state; the screen acts
        // only when the state is one of its pending states.
        platform::NotificationCenter::defaultCenter()->post("WechatAuthCode", QVariantMap{{"code", code}, {"state", state}});
    }

    // As a fixture member the simulator lives for the whole test, including the replies it sends
    // while screens are rebuilt.
    PortalSimulator portal;
    // window owns the view tree. screen and navigation point into it and are stale after
    // window.reset() until start runs again.
    std::unique_ptr<platform::Window> window;
    LoginViewController *screen = nullptr;
    platform::NavigationController *navigation = nullptr;
};

} // namespace

// A tree reply becomes picker records whose index is their position as a string, at both province
// and city level; for example, 广东's third city 佛山 carries "2".
TEST_F(OlderSignInTest, TheRegionTreeBecomesThePickersRecords)
{
    start();
    const QList<platform::AddressPickerRecord> records = screen->dataArr();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records[0].name, "北京");
    EXPECT_EQ(records[0].index, "0");
    int guangdong = -1;
    for (int i = 0; i < records.size(); ++i)
        guangdong = records[i].name == "广东" ? i : guangdong;
    ASSERT_GE(guangdong, 0);
    EXPECT_EQ(records[guangdong].index, QString::number(guangdong));
    ASSERT_EQ(records[guangdong].children.size(), 3);
    EXPECT_EQ(records[guangdong].children[2].name, "佛山");
    EXPECT_EQ(records[guangdong].children[2].index, "2");
    EXPECT_EQ(screen->totalDataArr().size(), records.size());
    EXPECT_TRUE(qobject_cast<platform::LinkLabel *>(screen->protocolLabel()));
    EXPECT_EQ(screen->protocolLabel()->highlightedTextColor(), QColor("#278BEA"));
    EXPECT_TRUE(screen->activateBtn()->isHidden());
    EXPECT_TRUE(screen->userInstructionsLabel()->isHidden());
    EXPECT_DOUBLE_EQ(screen->schoolBg()->borderWidth(), 0.5);
    EXPECT_EQ(screen->provincesTextField()->placeholder(), "选择省份");
    EXPECT_EQ(screen->usernameTextField()->placeholder(), "账号\\手机号码");

    // A pending text shows once on the screen when the splash advert has ended.
    screen->setMessage("登录已过期");
    platform::NotificationCenter::defaultCenter()->post("splashAdShowFinish");
    EXPECT_EQ(shownMessage(screen->view()), "登录已过期");
    EXPECT_EQ(screen->message(), "");
}

TEST_F(OlderSignInTest, AFailedTreeLeavesThePickersEmptyAndTheNextTapAsksAgain)
{
    // Every tree request fails with 500 until clearHandlers restores the simulator's normal reply.
    portal.setHandler("tree", [](const portalsim::ReceivedRequest &) { return PortalReply::failure(500, "busy"); });
    start();
    EXPECT_EQ(shownMessage(), "获取省市学校失败！");
    EXPECT_TRUE(screen->dataArr().isEmpty());
    clearMessages();
    portal.clearHandlers();
    // The tap only starts a new tree request. A request count of 2 proves the failed load plus
    // exactly one retry.
    tap(screen->cityTextField());
    EXPECT_EQ(picker(), nullptr) << "the picker does not open by itself";
    ASSERT_TRUE(waitUntil([&] { return !screen->dataArr().isEmpty(); }));
    EXPECT_EQ(portal.requests("tree").size(), 2);
}

TEST_F(OlderSignInTest, FieldTapsOpenPickersOrRefuse)
{
    struct Case
    {
        const char *name;
        bool schoolChosen;
        int field; // 0 province, 1 city, 2 school, 3 account, 4 password
        const char *message;
        bool editing;
        bool regionPicker;
        bool schoolPicker;
    };
    // Province and city open the region picker. The school field needs a province first, and
    // account and password need a school. Only the account field with a school accepted returns
    // true and takes editing.
    const Case cases[] = {
        {"province opens the region picker", false, 0, "", false, true, false},
        {"city opens the region picker", false, 1, "", false, true, false},
        {"school before a province", false, 2, "请先选择省市", false, false, false},
        {"account before a school", false, 3, "请先选择学校", false, false, false},
        {"password before a school", false, 4, "请先选择学校", false, false, false},
        {"school with a province", true, 2, "", false, false, true},
        {"account with a school", true, 3, "", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.schoolChosen)
            startAtSchool();
        else
            start();
        const QList<platform::TextField *> fields{screen->provincesTextField(), screen->cityTextField(),
                                                  screen->schoolTextField(), screen->usernameTextField(),
                                                  screen->passwordTextField()};
        // Calls the text-field delegate directly, so the bool is whether the field would begin
        // editing, independent of any tap.
        EXPECT_EQ(screen->textFieldShouldBeginEditing(fields[c.field]), c.editing);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(picker() != nullptr && picker()->isShowing(), c.regionPicker);
        EXPECT_EQ(schoolPicker() != nullptr, c.schoolPicker);
        // The shared LoginModel survives the window, so the province and site code written by
        // startAtSchool are cleared; otherwise the next start() row would begin with a school.
        window.reset();
        clearMessages();
        LoginModel::sharedInstance()->setProvinces(QString());
        LoginModel::sharedInstance()->setSiteCode(QString());
    }
}

TEST_F(OlderSignInTest, TheRegionPickerAcceptsOnlyRegionsWithSchools)
{
    startAtSchool();
    // The sign-in button stays disabled until both the account and the password are typed.
    ASSERT_TRUE(screen->loginBtn()->isEnabled() == false) << "no account typed yet";
    screen->usernameTextField()->typeText("demo");
    screen->passwordTextField()->typeText("demo1234");
    EXPECT_TRUE(screen->loginBtn()->isEnabled());

    tap(screen->provincesTextField());
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->selectedItems(), QStringList({"北京", "北京"})) << "the fields' region";
    EXPECT_EQ(picker()->titleLabel()->text(), "选择省市");
    // Opening the region picker clears the school, the current organization and so the sign-in
    // button's enabled state, even if the picker is later cancelled.
    EXPECT_EQ(screen->schoolTextField()->text(), "") << "opening clears the school";
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "");
    EXPECT_FALSE(screen->loginBtn()->isEnabled());

    // 西藏-日喀则 has no school in the simulator's tree. It is refused with a message, the sheet stays
    // open and the fields keep 北京.
    chooseRegion("西藏", "日喀则");
    EXPECT_EQ(shownMessage(), "您所选的地区没入驻学校，请确认选择的地区是否错误?");
    EXPECT_TRUE(picker()->isShowing()) << "the picker stays open";
    EXPECT_EQ(screen->provincesTextField()->text(), "北京");
    clearMessages();

    chooseRegion("广东", "深圳");
    EXPECT_EQ(screen->provincesTextField()->text(), "广东");
    EXPECT_EQ(screen->cityTextField()->text(), "深圳");
    // The confirmed sheet is removed only after a clock step, hence the advance before checking it
    // is gone.
    platform::Clock::advance(1);
    EXPECT_EQ(picker(), nullptr);

    // With a field empty the picker starts on 北京-北京.
    screen->cityTextField()->setText("");
    // With the city field empty, the picker opens on its first pair rather than the fields'
    // region.
    tap(screen->provincesTextField());
    EXPECT_EQ(picker()->selectedItems(), QStringList({"北京", "北京"}));
    tap(picker()->cancelButton());
    platform::Clock::advance(1);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(screen->provincesTextField()->text(), "广东") << "cancelling changes nothing";
}

TEST_F(OlderSignInTest, ChoosingASchoolSetsTheOrganizationAndTheLocalAddresses)
{
    // Two provinces of the same name: only the first is searched.
    const QVariantList tree{
        QVariantMap{{"name", "江苏"},
                    {"children", QVariantList{QVariantMap{
                         {"name", "南京"},
                         {"children", QVariantList{
                              QVariantMap{{"full_name", "南京一中"}, {"site_code", "nj01"}, {"is_local", "1"},
                                          {"url", QVariant::fromValue(nullptr)}, {"url_kp", "http://own/kp"}},
                              QVariantMap{{"full_name", "南京二中"}, {"site_code", "nj02"}, {"is_local", 0}}}}}}}},
        QVariantMap{{"name", "江苏"},
                    {"children", QVariantList{QVariantMap{
                         {"name", "南京"},
                         {"children", QVariantList{QVariantMap{{"full_name", "南京三中"}, {"site_code", "nj03"}}}}}}}}};
    // Two provinces named 江苏, each with a 南京. The school sheet lists only the first one's schools.
    portal.setHandler("tree", [tree](const portalsim::ReceivedRequest &) { return PortalReply::success(tree); });
    LoginModel *login = LoginModel::sharedInstance();
    // A stale local address is stored first, so choosing a school whose url is null can be seen to
    // clear it rather than keep it.
    login->setLocalUrl("http://stale");
    login->setProvinces("江苏");
    login->setCity("南京");
    start();

    tap(screen->schoolTextField());
    platform::PickerSheet *schools = schoolPicker();
    ASSERT_NE(schools, nullptr);
    EXPECT_EQ(schools->titleLabel()->text(), "选择学校");
    EXPECT_EQ(schools->column(0)->items(), QStringList({"南京一中", "南京二中"}));
    // Confirming with no row chosen takes the first school. Its site_code nj01 becomes the
    // organization, and its is_local given as the string "1" counts as local.
    tap(schools->confirmButton());
    EXPECT_EQ(screen->schoolTextField()->text(), "南京一中");
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "nj01");
    EXPECT_TRUE(login->isLocal());
    EXPECT_TRUE(login->localUrl().isNull()) << "a null address clears the stored one";
    EXPECT_EQ(login->localUrlKp(), "http://own/kp");

    // Lets the first school sheet finish closing before the field is tapped again.
    platform::Clock::advance(1);
    tap(screen->schoolTextField());
    // Row 1 is 南京二中, whose is_local is the number 0.
    schoolPicker()->column(0)->chooseRow(1);
    tap(schoolPicker()->confirmButton());
    EXPECT_EQ(RequestInterface::getCurrentOrganization(), "nj02");
    EXPECT_FALSE(login->isLocal()) << "the number 0 is not local";
}

TEST_F(OlderSignInTest, PasswordChecksInTheirOrder)
{
    struct Case
    {
        const char *name;
        bool online;
        const char *organization;
        const char *account;
        const char *password;
        bool consent;
        const char *message;
    };
    // Rows follow the order the checks run: network, school, account, password, consent. Each row
    // passes every earlier check, except the offline row, which fails first with all fields empty.
    // Whitespace-only account or password counts as empty.
    const Case cases[] = {
        {"offline, all empty", false, "", "", "", false, "没有网络连接..."},
        {"no school", true, "", "demo", "demo1234", true, "请选择学校"},
        {"account of spaces", true, "bj01", "  ", "demo1234", true, "请输入您的账号"},
        {"password of spaces", true, "bj01", "demo", " \t", true, "请输入您的密码"},
        {"consent not ticked", true, "bj01", "demo", "demo1234", false, "请勾选已阅读同意《用户协议》和《隐私政策》"},
    };
    startAtSchool();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reachability is forced per row, so the network check's outcome does not depend on the
        // host machine.
        platform::Reachability::shared()->setStatusOverride(
            c.online ? platform::Reachability::ReachableViaWiFi : platform::Reachability::NotReachable);
        RequestInterface::setOrganization(c.organization);
        screen->usernameTextField()->setText(c.account);
        screen->passwordTextField()->setText(c.password);
        screen->userInstructionsBtn()->setSelected(c.consent);
        screen->login();
        EXPECT_EQ(shownMessage(), c.message);
        // No failed check may send a login4H5 request.
        EXPECT_TRUE(portal.requests("login4H5").isEmpty());
        clearMessages();
    }
}

TEST_F(OlderSignInTest, ASignInStoresTheTypedAccountAndTheRegion)
{
    startAtSchool();
    screen->usernameTextField()->typeText("demo");
    screen->passwordTextField()->typeText("wrong-pw");
    // Consent is given by a real tap here, unlike the direct setSelected calls in the check table.
    tap(screen->userInstructionsBtn());
    ASSERT_TRUE(screen->userInstructionsBtn()->isSelected());
    tap(screen->loginBtn());
    EXPECT_EQ(shownMessage(screen->view()), "登录中");
    // Waits for the simulator's wrong-password reply; the typed account stays in its field.
    ASSERT_TRUE(waitUntil([&] { return shownMessage(screen->view()) == "账号或密码错误"; }));
    EXPECT_EQ(screen->usernameTextField()->text(), "demo") << "fields keep their text";
    clearMessages();

    screen->passwordTextField()->typeText("demo1234");
    tap(screen->loginBtn());
    // Success is read from isLogin on the shared model. The typed account and password and the
    // screen's region are stored, and both fields are emptied.
    ASSERT_TRUE(waitUntil([&] { return LoginModel::sharedInstance()->isLogin(); }));
    LoginModel *login = LoginModel::sharedInstance();
    EXPECT_EQ(login->userName(), "demo");
    EXPECT_EQ(login->password(), "demo1234");
    EXPECT_EQ(login->provinces(), "北京");
    EXPECT_EQ(login->city(), "北京");
    EXPECT_EQ(login->school(), "北京第一中学");
    EXPECT_EQ(screen->usernameTextField()->text(), "");
    EXPECT_EQ(screen->passwordTextField()->text(), "");
    // The site code bj01 chosen by startAtSchool appears in the path of the last login request.
    EXPECT_TRUE(portal.requests("login4H5").last().path().contains("bj01"));
}

TEST_F(OlderSignInTest, WechatRoadToTheBindingScreen)
{
    platform::Application::shared()->registerURLScheme("weixin");
    start();
    tap(screen->wechatButton());
    // Without a school the WeChat button stops at the school check.
    EXPECT_EQ(shownMessage(), "请先选择学校");
    clearMessages();
    window.reset();
    startAtSchool();
    tap(screen->wechatButton());
    EXPECT_EQ(shownMessage(), "请勾选已阅读同意《用户协议》和《隐私政策》");
    // A refused tap adds no pending state, so no later reply can match it.
    EXPECT_TRUE(screen->pendingWechatStates().isEmpty());
    clearMessages();

    screen->userInstructionsBtn()->setSelected(true);
    tap(screen->wechatButton());
    // Each accepted tap adds one pending state; the test reads it back to post a reply the screen
    // will accept.
    ASSERT_EQ(screen->pendingWechatStates().size(), 1);
    const QString state = *screen->pendingWechatStates().begin();
    // A reply carrying a state this screen did not issue is ignored, and no login4AppWeixin
    // request is made.
    post(PortalSimulator::unboundWechatCode(), "web-home-state");
    EXPECT_TRUE(portal.requests("login4AppWeixin").isEmpty()) << "another page's reply";
    // A matching state with an empty code yields 授权失败 and no binding screen.
    post("", state);
    EXPECT_EQ(shownMessage(), "授权失败");
    clearMessages();

    tap(screen->wechatButton());
    post(PortalSimulator::unboundWechatCode(), *screen->pendingWechatStates().begin());
    // An unbound code leads the screen to present the binding screen in its own navigation
    // controller; waitUntil polls until it appears.
    ASSERT_TRUE(waitUntil([&] { return navigation->presentedViewController() != nullptr; }));
    EXPECT_EQ(portal.requests("login4AppWeixin").first().queryValue("type"), "2") << "always the parent road";
    auto *shown = qobject_cast<platform::NavigationController *>(navigation->presentedViewController());
    ASSERT_NE(shown, nullptr);
    auto *binding = qobject_cast<AuthLoginViewController *>(shown->topViewController());
    ASSERT_NE(binding, nullptr);
    // The union id from the simulator's reply reaches the binding screen through params, together
    // with the sign-in screen's region and school.
    EXPECT_EQ(binding->params().toMap().value("union_id"), "oUnion-demo-01");
    EXPECT_EQ(binding->provinces(), "北京");
    EXPECT_EQ(binding->city(), "北京");
    EXPECT_EQ(binding->school(), "北京第一中学");
    EXPECT_EQ(screen->loginViewModel()->school(), "北京第一中学");

    // Back on the screen the consent has to be given again.
    shown->dismiss(false);
    // After a clock step past the dismissal, the consent button is deselected again.
    platform::Clock::advance(1);
    EXPECT_FALSE(screen->userInstructionsBtn()->isSelected());
}

TEST_F(OlderSignInTest, TheActivationButtonPushesTheParentsActivationScreen)
{
    struct Case
    {
        const char *name;
        bool schoolChosen;
        bool patriarch;
        const char *message;
        bool pushed;
    };
    const Case cases[] = {
        {"no school", false, true, "请先选择学校", false},
        {"parent", true, true, "", true},
        {"not a parent: no such screen here", true, false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.schoolChosen)
            startAtSchool(c.patriarch);
        else
            start(c.patriarch);
        // sendTouchUpInside fires the button's action even though the button is hidden on this
        // screen.
        screen->activateBtn()->sendTouchUpInside();
        EXPECT_EQ(shownMessage(), c.message);
        // A stack of two means exactly one screen was pushed over the sign-in screen.
        EXPECT_EQ(navigation->viewControllers().size(), c.pushed ? 2 : 1);
        if (c.pushed) {
            EXPECT_TRUE(qobject_cast<PActivateViewController *>(navigation->topViewController()));
        }
        window.reset();
        clearMessages();
        // Clearing the shared site code keeps the next row from inheriting this row's school.
        LoginModel::sharedInstance()->setSiteCode(QString());
    }
}

TEST_F(OlderSignInTest, AgreementLinksOpenTheirPagesByAddress)
{
    // Removing the key lets the jurisdiction notice appear, added as the last subview of the
    // screen's view.
    platform::UserDefaults::standard()->removeObjectForKey("JurisdictionNotice");
    start();
    EXPECT_TRUE(qobject_cast<JurisdictionNoticeView *>(screen->view()->subviews().last()));
    // A link name other than protocol presents nothing.
    screen->didSelectLink(screen->protocolLabel(), "other");
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    screen->didSelectLink(screen->protocolLabel(), "protocol");
    auto *shown = qobject_cast<platform::NavigationController *>(navigation->presentedViewController());
    ASSERT_NE(shown, nullptr);
    auto *page = qobject_cast<QXOutLinkViewController *>(shown->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleStr(), "用户协议");
    // The agreement address is the portal's base URL plus site/user-agreement.html, so it follows
    // the simulator's port.
    EXPECT_EQ(page->urlStr(), portal.baseUrl() + "site/user-agreement.html");
    EXPECT_TRUE(page->scrollEnabled());
}
