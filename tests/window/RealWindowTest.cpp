// A person's first start in a real X11 window: the program runs on the xcb platform under its
// own Xvfb server, with a fresh container and nothing stored beforehand, against the local
// portal. Every step is a real pointer or keyboard event sent through the X server (xdotool),
// aimed at what the person sees: the control that shows a given text. A screenshot of the X
// screen is written after every step into the build folder ("window-test"), so a failing step
// can be looked at.
#include "app/launch/AppDelegate.h"
#include "app/splash/KOVASplashAdManager.h"
#include "app/session/LoginModel.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/web/PHomeViewController.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tools/portal-sim/PortalSimulator.h"
#include "tools/portal-sim/PushGateway.h"
#include "support/NotificationServiceStandIn.h"
#include "window/XServer.h"
#include "window/XInput.h"
#include "window/WaitFor.h"
#include "window/VisibleText.h"
#include "window/WindowManager.h"
#include "window/XDesktop.h"
#include "window/NativeWindows.h"
#include "app/config/AppConfig.h"
#include "app/signin/AuthLoginViewController.h"
#include "platform/kits/launchad/LaunchAd.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/InstanceChannel.h"
#include <QProcess>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using portalsim::PortalSimulator;

namespace {

constexpr int kStepTimeoutMs = 60000;

QString screenshotFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../window-test"));
}

class RealWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(screenshotFolder()).removeRecursively();
        QDir().mkpath(screenshotFolder());
        // A case may have started the portal already, to store its addresses beforehand.
        const quint16 port = portal.port() ? portal.port() : portal.start();
        ASSERT_NE(port, 0);
        platform::Configuration::instance().setOverrides(configuration(port));
        platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("splashAdShowFinish"), &context,
                                                                   [this](const platform::Notification &) { advertGone = true; });
        // Every native top-level window the program makes, from before the launch on.
        qApp->installEventFilter(&nativeWindows);
        // As the program's entry point does: the advert manager exists before the launch.
        KOVASplashAdManager::shareManager();
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
        ASSERT_TRUE(windowtest::waitFor([this]() -> bool { return window()->windowHandle() && window()->windowHandle()->isExposed(); },
                                        kStepTimeoutMs));
        ASSERT_TRUE(input.focusWindow(window()->winId()));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&nativeWindows);
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }

    // The program's configuration: the local portal, the push client idle.
    virtual QVariantMap configuration(quint16 port) const { return PortalSimulator::configuration(port); }

    platform::Window *window() const { return delegate->window(); }
    ChooseSchoolViewController *schoolList() const
    {
        auto *shown = qobject_cast<platform::NavigationController *>(delegate->loginViewController()->presentedViewController());
        return shown ? qobject_cast<ChooseSchoolViewController *>(shown->topViewController()) : nullptr;
    }

    // Writes what the X server shows now, numbered in step order.
    void screenshot(const QString &step)
    {
        // What the step changed is painted before the picture is taken.
        windowtest::processPending();
        window()->repaint();
        windowtest::processPending();
        const QString name = QStringLiteral("%1-%2.png").arg(++shots, 2, 10, QLatin1Char('0')).arg(step);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(screenshotFolder()).absoluteFilePath(name));
    }

    // Clicks the control showing this text once it can be seen and reached by a click.
    void clickText(const QString &text)
    {
        platform::View *target = nullptr;
        ASSERT_TRUE(windowtest::waitFor([&] { return (target = windowtest::reachableViewShowing(window(), text)); },
                                        kStepTimeoutMs))
            << "nothing on screen shows " << text.toStdString();
        clickView(target);
    }
    void clickView(platform::View *view)
    {
        const QRectF inWindow = view->convertRectToView(view->bounds(), nullptr);
        ASSERT_TRUE(input.click(window()->mapToGlobal(inWindow.center().toPoint())));
    }
    void type(const QString &text) { ASSERT_TRUE(input.type(text)); }
    // Clicks the glyphs of one of the label's links.
    void clickLink(platform::LinkLabel *label, int link)
    {
        for (double y = 1; y < label->bounds().height(); y += 2) {
            for (double x = 1; x < label->bounds().width(); x += 2) {
                if (label->linkIndexAt(QPointF(x, y)) == link && label->linkIndexAt(QPointF(x + 4, y + 4)) == link) {
                    ASSERT_TRUE(input.click(window()->mapToGlobal(label->convertPointToView(QPointF(x + 4, y + 4), nullptr).toPoint())));
                    return;
                }
            }
        }
        FAIL() << "the label shows no link " << link;
    }

    // Runs a script in the page and answers its value.
    QVariant inPage(platform::WebView *web, const QString &script)
    {
        QVariant result;
        bool done = false;
        web->evaluateJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        windowtest::waitFor([&] { return done; }, kStepTimeoutMs);
        return result;
    }

    // Clicks the page's button with this text, scrolling the page with the wheel until the
    // button is in view and nothing of the page lies over it.
    void clickPageButton(platform::WebView *web, const QString &text)
    {
        const QString script = QStringLiteral(
            "(function(){var b=[].slice.call(document.querySelectorAll('button')).filter(function(b){"
            "return b.textContent.trim()===%1;})[0]; if(!b) return null; var r=b.getBoundingClientRect();"
            "var x=r.left+r.width/2,y=r.top+r.height/2;"
            "return {x:x,y:y,seen:y>0&&y<innerHeight&&b.contains(document.elementFromPoint(x,y))};})()")
                                   .arg(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
        // Wheels already sent may still move the page: the click waits until the button is seen
        // at the same place twice running.
        QPointF last(-1, -1);
        for (int turn = 0; turn < 80; ++turn) {
            const QVariantMap place = inPage(web, script).toMap();
            ASSERT_FALSE(place.isEmpty()) << "the page has no button " << text.toStdString();
            const QPointF centre(place.value("x").toDouble(), place.value("y").toDouble());
            if (place.value("seen").toBool() && centre == last) {
                ASSERT_TRUE(input.click(web->mapToGlobal(centre.toPoint())));
                return;
            }
            if (!place.value("seen").toBool()) {
                ASSERT_TRUE(input.scrollDown(web->mapToGlobal(web->rect().center()), 3));
            }
            last = centre;
            windowtest::processPending();
        }
        FAIL() << "the page's button " << text.toStdString() << " never came into view";
    }

    // The page may take a first wheel before it is ready to scroll: wheels notch by notch, each
    // aimed at where the page is now, once the page is taller than its view.
    void wheelPageUntilItScrolls(platform::WebView *web)
    {
        ASSERT_TRUE(windowtest::waitFor([&] { return inPage(web, "document.scrollingElement.scrollHeight > innerHeight").toBool(); },
                                        kStepTimeoutMs));
        for (int turn = 0; turn < 40; ++turn) {
            ASSERT_TRUE(input.scrollDown(web->mapToGlobal(web->rect().center()), 1));
            windowtest::processPending();
            if (inPage(web, "window.scrollY").toInt() > 0)
                return;
        }
        FAIL() << "the page never followed the wheel";
    }

    PortalSimulator portal;
    windowtest::NativeWindows nativeWindows;
    QObject context;
    bool advertGone = false;
    std::unique_ptr<AppDelegate> delegate;
    windowtest::XInput input;
    int shots = 0;
};

TEST_F(RealWindow, FirstStartSignInUseThePageAndSignOut)
{
    screenshot("launch");

    // The advert over the launch: skipped with its countdown button ("3 跳过") when it shows.
    platform::View *skip = nullptr;
    ASSERT_TRUE(windowtest::waitFor([&] {
        skip = windowtest::reachableViewShowing(window(), QRegularExpression(QStringLiteral("^\\d+ 跳过$")));
        return advertGone || skip;
    }, kStepTimeoutMs));
    if (skip && !advertGone) {
        screenshot("advert");
        clickView(skip);
    }
    ASSERT_TRUE(windowtest::waitFor([&] { return advertGone; }, kStepTimeoutMs)) << "the splash advert never ended";
    screenshot("advert-gone");

    clickText(QStringLiteral("同意并继续"));
    ASSERT_TRUE(windowtest::waitFor([] { return platform::UserDefaults::standard()->boolForKey("UserGuideAuthorizationTip"); },
                                    kStepTimeoutMs));
    screenshot("consent-accepted");

    clickText(QStringLiteral("跳过"));
    ASSERT_TRUE(windowtest::waitFor([] { return platform::UserDefaults::standard()->boolForKey("launched"); }, kStepTimeoutMs));
    screenshot("guide-skipped");

    clickText(QStringLiteral("同意"));
    ASSERT_TRUE(windowtest::waitFor([] { return platform::UserDefaults::standard()->boolForKey("JurisdictionNotice"); },
                                    kStepTimeoutMs));
    screenshot("notice-accepted");

    LoginViewController2 *signIn = delegate->loginVC();
    clickView(signIn->chooseSchoolLabel());
    // The list shows once the portal's schools are grouped; a person searches what is shown.
    ASSERT_TRUE(windowtest::waitFor([&] { return schoolList() && schoolList()->tableView()->numberOfSections() > 0; },
                                    kStepTimeoutMs));
    clickText(QStringLiteral("请输入学校首字母或名称"));
    type(QStringLiteral("b"));
    screenshot("school-list");
    clickText(QStringLiteral("北京第一中学"));
    ASSERT_TRUE(windowtest::waitFor([&] { return signIn->chooseSchoolLabel()->text() == QStringLiteral("北京第一中学"); },
                                    kStepTimeoutMs));
    ASSERT_TRUE(windowtest::waitFor([&] { return delegate->loginViewController()->presentedViewController() == nullptr; },
                                    kStepTimeoutMs));
    screenshot("school-chosen");

    clickView(signIn->accountField());
    type(PortalSimulator::demoAccount());
    clickView(signIn->passWordField());
    type(PortalSimulator::demoPassword());
    clickView(signIn->userInstructionsBtn());
    screenshot("form-filled");

    // The user agreement opens from its link on a pushed page that scrolls: the wheel moves it
    // and the back chevron closes it.
    clickLink(signIn->userInstructionsLabel(), 0);
    QXOutLinkViewController *agreement = nullptr;
    ASSERT_TRUE(windowtest::waitFor([&] {
        auto *shown = qobject_cast<platform::NavigationController *>(delegate->loginViewController()->presentedViewController());
        return shown && (agreement = qobject_cast<QXOutLinkViewController *>(shown->topViewController()));
    }, kStepTimeoutMs)) << "the agreement link opened nothing";
    // The page slides in; a wheel aimed before it has arrived would miss it.
    ASSERT_TRUE(windowtest::waitFor([&] { return agreement->navigationController()->isAppeared(); }, kStepTimeoutMs));
    platform::WebView *agreementPage = agreement->webView();
    ASSERT_TRUE(windowtest::waitFor([&] {
        return !agreementPage->isLoading()
            && inPage(agreementPage, "document.body ? document.body.textContent : ''").toString().contains(QStringLiteral("用户协议"));
    }, kStepTimeoutMs));
    // Taller than the window, so that there is something to scroll.
    inPage(agreementPage, "document.body.style.height = '4000px'; 0");
    screenshot("agreement");
    wheelPageUntilItScrolls(agreementPage);
    screenshot("agreement-scrolled");
    clickView(agreement->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(windowtest::waitFor([&] { return delegate->loginViewController()->presentedViewController() == nullptr; },
                                    kStepTimeoutMs))
        << "the back chevron did not close the agreement";
    clickView(signIn->loginBtn());

    PHomeViewController *home = nullptr;
    ASSERT_TRUE(windowtest::waitFor([&] { return (home = qobject_cast<PHomeViewController *>(window()->rootViewController())); },
                                    kStepTimeoutMs))
        << "the web home never became the window's root";
    platform::WebView *web = home->webView();
    ASSERT_TRUE(windowtest::waitFor([&] { return web->title() == QStringLiteral("成长记录") && !web->isLoading(); },
                                    kStepTimeoutMs));
    ASSERT_TRUE(windowtest::waitFor([&] { return inPage(web, "document.getElementById('log').textContent").toString().contains(QStringLiteral("原生桥已就绪")); },
                                    kStepTimeoutMs));
    screenshot("school-page");

    clickPageButton(web, QStringLiteral("请求地址"));
    QString log;
    ASSERT_TRUE(windowtest::waitFor([&] {
        log = inPage(web, "document.getElementById('log').textContent").toString();
        return log.contains(QStringLiteral("getRequestUrl ←"));
    }, kStepTimeoutMs)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("127.0.0.1"))) << log.toStdString();
    screenshot("bridge-answered");

    // Lower on the page: the home itself does not scroll, its sections do, under the real wheel,
    // while the messages stay in sight.
    clickPageButton(web, QStringLiteral("长按存图：开"));
    ASSERT_TRUE(windowtest::waitFor([&] { return home->longClickSaveImgAble(); }, kStepTimeoutMs));
    EXPECT_EQ(inPage(web, "window.scrollY").toInt(), 0);
    EXPECT_TRUE(inPage(web, "var r=document.getElementById('log').getBoundingClientRect(); r.top>=0 && r.bottom<=innerHeight").toBool());
    screenshot("page-scrolled");

    clickPageButton(web, QStringLiteral("退出登录"));
    ASSERT_TRUE(windowtest::waitFor([&] { return window()->rootViewController() == delegate->loginViewController(); },
                                    kStepTimeoutMs));
    EXPECT_FALSE(LoginModel::sharedInstance()->isLogin());
    screenshot("signed-out");
}


// The same person's desktop with a window manager (openbox), the messenger's stand-in and the
// program's own desktop entry registered as the handlers of their schemes, and a second start of
// the program that reaches this one through its single-instance socket. The person has been here
// before: the first-run pop-ups are done and the sign-in screen shows the last school.
class RealWindowOnADesktop : public RealWindow
{
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(windowManager.start(&why)) << why.toStdString();
        platform::UserDefaults *defaults = platform::UserDefaults::standard();
        for (const char *flag : {"launched", "UserGuideAuthorizationTip", "JurisdictionNotice"})
            defaults->setBool(true, QString::fromLatin1(flag));
        LoginModel *login = LoginModel::sharedInstance();
        rememberTheLastRun(login);
        login->setIsHiddenWechatLogin(false);
        login->setSchool(QStringLiteral("北京第一中学"));
        login->setSiteCode(PortalSimulator::demoSiteCode());
        ASSERT_TRUE(channel.listen());
        // The program's entry starts the real program, which hands what it was given to this one.
        ASSERT_NE(platform::DesktopEntry::install(QStringLiteral("Zanq_p"), QStringLiteral("Zanq_p"), {AppConfig::wechatAppId()},
                                                  {programPath()}),
                  platform::DesktopEntry::Result::Failed);
        RealWindow::SetUp();
        waitForTheAdvertToEnd();
    }

    // Signed out at the end of the last run; a case may leave the person signed in instead.
    virtual void rememberTheLastRun(LoginModel *login) { login->setIsLogin(false); }

    static QString programPath() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/Zanq_p")); }

    void registerMessenger(const QString &answer)
    {
        QProcess messenger;
        messenger.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/messenger-sim/messenger-sim"),
                        {QStringLiteral("--register"), QStringLiteral("--answer"), answer});
        ASSERT_TRUE(messenger.waitForFinished(kStepTimeoutMs));
        ASSERT_EQ(messenger.exitCode(), 0) << messenger.readAllStandardError().toStdString();
    }

    // The advert shows once per run of the program (here: of the test program).
    void waitForTheAdvertToEnd()
    {
        if (platform::LaunchAd::shared()->phase() == platform::LaunchAd::Phase::Finished)
            return;
        platform::View *skip = nullptr;
        ASSERT_TRUE(windowtest::waitFor([&] {
            skip = windowtest::reachableViewShowing(window(), QRegularExpression(QStringLiteral("^\\d+ 跳过$")));
            return advertGone || skip;
        }, kStepTimeoutMs));
        if (skip && !advertGone)
            clickView(skip);
        ASSERT_TRUE(windowtest::waitFor([&] { return advertGone; }, kStepTimeoutMs)) << "the splash advert never ended";
    }

    PHomeViewController *waitForTheSchoolPage()
    {
        PHomeViewController *home = nullptr;
        windowtest::waitFor([&] {
            home = qobject_cast<PHomeViewController *>(window()->rootViewController());
            return home && home->webView()->title() == QStringLiteral("成长记录") && !home->webView()->isLoading();
        }, kStepTimeoutMs);
        return home;
    }

    // Ticks the consent box and taps the WeChat button; the messenger answers through the desktop.
    void signInWithWechat()
    {
        LoginViewController2 *signIn = delegate->loginVC();
        ASSERT_EQ(signIn->chooseSchoolLabel()->text(), QStringLiteral("北京第一中学"));
        clickView(signIn->userInstructionsBtn());
        ASSERT_TRUE(windowtest::waitFor([&] { return signIn->userInstructionsBtn()->isSelected(); }, kStepTimeoutMs));
        clickView(signIn->wechatLoginBtn());
    }

    windowtest::WindowManager windowManager;
    windowtest::XDesktop desktop;
    platform::InstanceChannel channel;
};

TEST_F(RealWindowOnADesktop, WechatSignInOfABoundAccount)
{
    registerMessenger(QStringLiteral("bound"));
    screenshot("wechat-sign-in");
    signInWithWechat();
    ASSERT_NE(waitForTheSchoolPage(), nullptr) << "the WeChat sign-in never reached the school page";
    screenshot("wechat-signed-in");
    const QList<portalsim::ReceivedRequest> signIns = portal.requests(QStringLiteral("login4AppWeixin"));
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns.first().queryValue(QStringLiteral("code")), PortalSimulator::boundWechatCode());
    EXPECT_TRUE(LoginModel::sharedInstance()->isLogin());
}

TEST_F(RealWindowOnADesktop, WechatSignInOfAnUnboundAccountBindsItOnTheBindingScreen)
{
    registerMessenger(QStringLiteral("unbound"));
    signInWithWechat();
    AuthLoginViewController *binding = nullptr;
    ASSERT_TRUE(windowtest::waitFor([&] {
        auto *shown = qobject_cast<platform::NavigationController *>(delegate->loginViewController()->presentedViewController());
        binding = shown ? qobject_cast<AuthLoginViewController *>(shown->topViewController()) : nullptr;
        return binding && shown->isAppeared();
    }, kStepTimeoutMs)) << "the account-binding screen never showed";
    screenshot("binding-screen");
    EXPECT_TRUE(windowtest::reachableViewShowing(window(), QStringLiteral("登录Tavix-家长端并与微信绑定")));

    clickView(binding->accountField());
    type(PortalSimulator::demoAccount());
    clickView(binding->passWordField());
    type(PortalSimulator::demoPassword());
    clickView(binding->userInstructionsBtn());
    ASSERT_TRUE(windowtest::waitFor([&] { return binding->userInstructionsBtn()->isSelected(); }, kStepTimeoutMs));
    screenshot("binding-filled");
    clickView(binding->loginBtn());
    ASSERT_NE(waitForTheSchoolPage(), nullptr) << "the binding sign-in never reached the school page";
    screenshot("bound-and-signed-in");
    const QList<portalsim::ReceivedRequest> signIns = portal.requests(QStringLiteral("login4H5"));
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns.first().queryValue(QStringLiteral("bind_type")), QStringLiteral("WEIXIN"));
    EXPECT_FALSE(signIns.first().queryValue(QStringLiteral("union_id")).isEmpty());
}

TEST_F(RealWindowOnADesktop, TheWindowStaysOnScreenAtThePhonesSizeAndASecondStartBringsItBack)
{
    const WId id = window()->winId();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::optional<QRect> frame;
    ASSERT_TRUE(windowtest::waitFor([&] { return (frame = desktop.frameGeometry(id)).has_value(); }, kStepTimeoutMs));
    std::optional<QRect> content = desktop.geometry(id);
    ASSERT_TRUE(content);
    screenshot("framed");
    EXPECT_TRUE(screen.contains(*frame)) << "the frame, title bar included, lies on the screen: frame at " << frame->x() << ","
                                         << frame->y() << " " << frame->width() << "x" << frame->height();
    EXPECT_EQ(content->size(), QSize(375, 812));
    const QString allowed = desktop.property(id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_FALSE(allowed.isEmpty());
    EXPECT_FALSE(allowed.contains(QStringLiteral("MAXIMIZE"))) << allowed.toStdString();
    EXPECT_FALSE(allowed.contains(QStringLiteral("_NET_WM_ACTION_RESIZE"))) << allowed.toStdString();

    // A double click on the title bar maximises a window that may be maximised; then the person
    // minimises it (the window manager handles the two in this order).
    ASSERT_TRUE(desktop.doubleClick(QPoint(frame->center().x(), (frame->top() + content->top()) / 2)));
    ASSERT_TRUE(desktop.minimise(id));
    ASSERT_TRUE(windowtest::waitFor([&] { return window()->isMinimized(); }, kStepTimeoutMs));
    EXPECT_FALSE(desktop.property(id, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("MAXIMIZED")));
    EXPECT_EQ(desktop.geometry(id)->size(), QSize(375, 812));
    EXPECT_EQ(desktop.isViewable(id), false);

    // Starting the program again brings the running window back to the person.
    QProcess second;
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(kStepTimeoutMs));
    EXPECT_EQ(second.exitCode(), 0) << "the second start hands over and ends";
    EXPECT_TRUE(windowtest::waitFor([&] {
        return !window()->isMinimized() && window()->isActiveWindow() && window()->windowHandle()->isExposed();
    }, kStepTimeoutMs))
        << "the window stayed minimised or inactive";
    EXPECT_EQ(desktop.isViewable(id), true);
    // The window manager may animate the window back into place.
    std::optional<QRect> back;
    EXPECT_TRUE(windowtest::waitFor([&] { return (back = desktop.frameGeometry(id)) == frame; }, kStepTimeoutMs))
        << "not back where it was: " << back.value_or(QRect()).x() << "," << back.value_or(QRect()).y();
    screenshot("brought-back");
    EXPECT_EQ(desktop.activeWindow(), id);
}

// What the person types reaches the field they type into: Tab goes on to the next field of the
// form, and characters that the keyboard has no key for arrive whole.
TEST_F(RealWindowOnADesktop, TypedTextIsNeverLost)
{
    LoginViewController2 *signIn = delegate->loginVC();
    clickView(signIn->accountField());
    ASSERT_TRUE(windowtest::waitFor([&] { return signIn->accountField()->isEditing(); }, kStepTimeoutMs));
    type(PortalSimulator::demoAccount());
    ASSERT_TRUE(input.key(QStringLiteral("Tab")));
    type(PortalSimulator::demoPassword());
    EXPECT_TRUE(windowtest::waitFor([&] { return signIn->passWordField()->text() == PortalSimulator::demoPassword(); }, kStepTimeoutMs))
        << "the password field holds \"" << signIn->passWordField()->text().toStdString() << "\"";
    EXPECT_EQ(signIn->accountField()->text(), PortalSimulator::demoAccount());
    screenshot("tabbed-to-the-password");

    clickView(signIn->chooseSchoolLabel());
    ASSERT_TRUE(windowtest::waitFor([&] { return schoolList() && schoolList()->tableView()->numberOfSections() > 0; },
                                    kStepTimeoutMs));
    clickText(QStringLiteral("请输入学校首字母或名称"));
    ASSERT_TRUE(windowtest::waitFor([&] { return schoolList()->searchBar()->isEditing(); }, kStepTimeoutMs))
        << "the click did not reach the search field";
    const QString name = QStringLiteral("北京第一中");
    type(name);
    EXPECT_TRUE(windowtest::waitFor([&] { return schoolList()->searchBar()->text() == name; }, kStepTimeoutMs))
        << "the search shows \"" << schoolList()->searchBar()->text().toStdString() << "\"";
    // The list narrows to the one school whose name holds them.
    platform::TableView *table = schoolList()->tableView();
    EXPECT_TRUE(windowtest::waitFor([&] { return table->numberOfSections() == 1 && table->numberOfRows(0) == 1; }, kStepTimeoutMs));
    EXPECT_TRUE(windowtest::reachableViewShowing(window(), QStringLiteral("北京第一中学")));
    screenshot("school-searched");
}

// The person signed in on the last run: the program starts straight into the school page.
class RealWindowOnADesktopSignedIn : public RealWindowOnADesktop
{
protected:
    void rememberTheLastRun(LoginModel *login) override
    {
        // The school page of the last sign-in, on this run's portal.
        ASSERT_NE(portal.start(), 0);
        platform::UserDefaults::standard()->setObject(
            portal.baseUrl() + QStringLiteral("site/index.html?site=") + PortalSimulator::demoSiteCode(), QStringLiteral("redirect_url"));
        login->setLogin_token(PortalSimulator::demoToken());
        login->setIsLogin(true);
    }
    // Pushes arrive through the local gateway and show on the desktop's notification service.
    QVariantMap configuration(quint16 port) const override
    {
        QVariantMap values = PortalSimulator::pushConfiguration(port);
        values.insert(QStringLiteral("desktopNotificationService"), notifications.name());
        return values;
    }

    testsupport::NotificationServiceStandIn notifications;
};

TEST_F(RealWindowOnADesktopSignedIn, OneWindowShowsTheWholeStart)
{
    PHomeViewController *home = waitForTheSchoolPage();
    ASSERT_TRUE(home && home->webView()->title() == QStringLiteral("成长记录")) << "the signed-in start never reached the school page";
    screenshot("signed-in-start");
    const WId id = window()->winId();
    EXPECT_EQ(nativeWindows.made(), QList<WId>{id}) << "the window was made anew during the start";
    EXPECT_EQ(desktop.clientWindowsOf(QCoreApplication::applicationPid()), QList<WId>{id});
}

TEST_F(RealWindowOnADesktopSignedIn, OpeningANotificationBringsTheMinimisedWindowBack)
{
    if (!notifications.isRunning())
        GTEST_SKIP() << "no session bus";
    PHomeViewController *home = waitForTheSchoolPage();
    ASSERT_TRUE(home && home->webView()->title() == QStringLiteral("成长记录")) << "the signed-in start never reached the school page";
    portalsim::PushGateway *gateway = portal.pushGateway();
    ASSERT_TRUE(windowtest::waitFor([&] { return gateway->openStreamCount() == 1; }, kStepTimeoutMs));

    const WId id = window()->winId();
    std::optional<QRect> frame;
    ASSERT_TRUE(windowtest::waitFor([&] { return (frame = desktop.frameGeometry(id)).has_value(); }, kStepTimeoutMs));
    ASSERT_TRUE(desktop.minimise(id));
    ASSERT_TRUE(windowtest::waitFor([&] { return window()->isMinimized(); }, kStepTimeoutMs));
    screenshot("minimised");

    // While the window is away the push shows on the desktop; the person opens it there.
    gateway->send({{"payload", "notice"}, {"aps", QVariantMap{{"alert", QStringLiteral("新通知")}}}});
    ASSERT_TRUE(windowtest::waitFor([&] { return notifications.shown().size() == 1; }, kStepTimeoutMs))
        << "the push was not shown on the desktop";
    notifications.invoke(notifications.shown().first().id);
    EXPECT_TRUE(windowtest::waitFor([&] {
        return !window()->isMinimized() && window()->isActiveWindow() && window()->windowHandle()->isExposed();
    }, kStepTimeoutMs))
        << "the window stayed minimised or inactive";
    const QString state = desktop.property(id, QStringLiteral("WM_STATE"));
    EXPECT_TRUE(state.contains(QStringLiteral("Normal"))) << state.toStdString();
    EXPECT_EQ(desktop.isViewable(id), true);
    EXPECT_EQ(desktop.activeWindow(), id);
    // The window manager may animate the window back into place.
    EXPECT_TRUE(windowtest::waitFor([&] { return desktop.frameGeometry(id) == frame; }, kStepTimeoutMs));
    screenshot("notification-opened");
}
} // namespace

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources);
    AppConfig::registerDefaults();
    windowtest::XServer server;
    const QString display = server.start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "test_window: could not start Xvfb\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // A wheel moves the page in one step, so that a button stays where it was last seen.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-smooth-scrolling");
    qunsetenv("ZANQ_CONFIG");
    qunsetenv("ZANQ_DEMO_LOGIN");
    // A fresh container: nothing stored beforehand.
    QTemporaryDir home;
    qputenv("ZANQ_HOME", home.path().toLocal8Bit());
    // A desktop of its own: applications entries and the choice of default programs.
    QTemporaryDir desktopHome;
    qputenv("XDG_DATA_HOME", desktopHome.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", desktopHome.filePath("config").toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanq_p"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
