/*
 * Drives the application's launch and switches the window's root between the login flow and the
 * home. didFinishLaunching runs fixed steps in order, logging each one. A stored session gets an
 * empty root controller and a background sign-in. Without one, the login flag is watched, and each
 * change it reports sets the login root or schedules the home. The home switch waits a short delay
 * while the home is laid beside the window, and setRoot removes that home if a different root
 * wins.
 */
#include "app/launch/AppDelegate.h"

#include "app/account/PushBinding.h"
#include "app/config/AppConfig.h"
#include "app/session/LoginModel.h"
#include "app/firstrun/UserGuideViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/web/PHomeViewController.h"
#include "app/web/QXShareKitTool.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/kits/location/LocationService.h"
#include "platform/kits/push/PushClient.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"

namespace {

// Alert, badge and sound.
constexpr int kRemoteNotificationTypes = 7;
constexpr double kHomeSwitchDelay = 0.25;
constexpr double kLaunchPayloadDelay = 2.0;

QColor themeColor() { return QColor(61, 209, 135); }

// One line per finished launch step, so that a launch can be followed (and its order checked).
void launchStepDone(const char *step)
{
    platform::log(QStringLiteral("launch: %1").arg(QLatin1String(step)));
}

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    // The window belongs to the delegate; the controllers are made with the delegate as their
    // parent.
    delete m_window;
}

AppDelegate *AppDelegate::shared()
{
    // The cast is checked, so this is null when the application's delegate is of another type.
    return dynamic_cast<AppDelegate *>(platform::Application::shared()->delegate());
}

bool AppDelegate::didFinishLaunching(const QVariantMap &launchOptions)
{
    auto *application = platform::Application::shared();
    application->setStatusBarStyle(platform::Application::StatusBarStyleLightContent);
    launchStepDone("status bar");

    m_window = new platform::Window;
    m_window->setBackgroundColor(Qt::white);
    launchStepDone("window");

    setRegidFailedCount(0);
    launchStepDone("binding count");

    LoginModel *login = LoginModel::sharedInstance();
    // On the first launch after an install, the flag is found unset; it is then set, and the user
    // is marked as signed out.
    if (!login->isFirstInstall()) {
        login->setIsFirstInstall(true);
        login->setIsLoginOut(true);
    }
    launchStepDone("installation marks");

    // A session counts only with the login flag set and a token present; otherwise the root comes
    // from the login-flag observation.
    if (login->isLogin() && !login->login_token().isNull()) {
        setRoot(new platform::ViewController(this));
        backGroundloginIn([] {});
    } else {
        startLoginObservation();
    }
    launchStepDone("first root");

    // The window is made key before the guide is added, because the guide and its pop-up measure
    // the key window.
    m_window->makeKeyAndVisible();
    launchStepDone("key window");

    platform::LocationService::setSecureTransportEnabled(true);
    launchStepDone("location");

    // The binding follows the login flag from now on, so that a sign-out unbinds its user.
    PushBinding::sharedInstance();
    startPushClient();
    launchStepDone("push client");

    QXShareKitTool::registerShareKit();
    launchStepDone("sharing kit");

    const QVariant launchPayload = launchOptions.value(platform::Application::LaunchOptionsRemoteNotificationKey);
    // The post happens 2 seconds later even without a payload, in which case it carries an invalid
    // QVariant.
    platform::MainQueue::after(kLaunchPayloadDelay, [launchPayload] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("backGeTuiPushLoadNewWeb"), launchPayload);
    });
    launchStepDone("launch payload");

    if (UserGuideViewController::shouldShowWelcomeViewController()) {
        auto *guide = new UserGuideViewController;
        m_window->addSubview(guide->view());
    }
    launchStepDone("first-run guide");

    checkAppUpdate();
    launchStepDone("update check");
    return true;
}

void AppDelegate::didBecomeActive()
{
    platform::Application::shared()->setApplicationIconBadgeNumber(0);
    resetPushBadge();
}

PHomeViewController *AppDelegate::homeNavViewController()
{
    if (!m_homeViewController)
        m_homeViewController = new PHomeViewController(this);
    return m_homeViewController;
}

LoginViewController2 *AppDelegate::loginVC()
{
    if (!m_loginVC) {
        m_loginVC = new LoginViewController2(this);
        m_loginVC->setIsPatriarch(true);
    }
    return m_loginVC;
}

platform::NavigationController *AppDelegate::loginViewController()
{
    if (m_loginNavigationController)
        return m_loginNavigationController;

    auto *navigation = new platform::NavigationController(loginVC(), this);
    navigation->setDelegate(this);
    platform::NavigationBar *bar = navigation->navigationBar();
    // On system 15 and later the bar draws from appearances, so both the scroll-edge and the
    // standard appearance get the theme; older systems take the bar's background colour.
    if (platform::Configuration::instance().systemMajorVersion() >= 15) {
        platform::NavigationBarAppearance appearance;
        appearance.titleTextAttributes.foregroundColor = Qt::white;
        appearance.backgroundColor = themeColor();
        bar->setScrollEdgeAppearance(appearance);
        bar->setStandardAppearance(appearance);
    } else {
        bar->setBackgroundColor(themeColor());
    }
    bar->setTranslucent(false);
    m_loginNavigationController = navigation;
    return navigation;
}

void AppDelegate::willShowViewController(platform::NavigationController *navigationController,
                                               platform::ViewController *viewController, bool)
{
    const bool isSignIn = qobject_cast<LoginViewController2 *>(viewController) != nullptr;
    // The bar is hidden only while the sign-in screen itself shows, so screens pushed from it get
    // the themed bar.
    navigationController->setNavigationBarHidden(isSignIn, false);
}

void AppDelegate::startLoginObservation()
{
    // A second observer would apply every change twice.
    if (m_observingLogin)
        return;
    m_observingLogin = true;
    platform::observe(LoginModel::sharedInstance(), QStringLiteral("isLogin"), this,
                      [this](const QVariant &value) { applyLoginFlag(value.toBool()); });
}

void AppDelegate::applyLoginFlag(bool isLogin)
{
    // A set flag without a token counts as signed out and shows the login flow.
    if (isLogin && !LoginModel::sharedInstance()->login_token().isNull())
        scheduleHomeSwitch();
    else
        setRoot(loginViewController());
}

void AppDelegate::scheduleHomeSwitch()
{
    platform::MainQueue::after(kHomeSwitchDelay, this, [this] {
        // A sign-out inside the delay wins: the switch only happens while still signed in.
        LoginModel *login = LoginModel::sharedInstance();
        if (!login->isLogin() || login->login_token().isNull())
            return;
        setRoot(homeNavViewController());
        login->setIsNotBeforeVersion(true);
    });
    prepareHome();
}

// The web engine starts and the start page loads and is drawn while the switch waits, not after
// it: the home is made and set up now and laid beside the window, out of sight, until the wait is
// over and it becomes the root.
void AppDelegate::prepareHome()
{
    if (!m_window) // not launched: there is no window to show the home in
        return;
    PHomeViewController *home = homeNavViewController();
    // There is nothing to preload if the home is already the root or already on the window, so
    // repeated flag changes add it only once.
    if (m_window->rootViewController() == home)
        return;
    platform::View *view = home->view();
    if (view->superview() == m_window)
        return;
    QRectF beside = m_window->bounds();
    // The frame is moved one window width to the right; for a 375-point window it starts at x =
    // 375, just outside the visible area.
    beside.moveLeft(beside.right());
    view->setFrame(beside);
    // Index 0 places the home beneath every other subview of the window.
    m_window->insertSubview(view, 0);
}

void AppDelegate::setRoot(platform::ViewController *controller)
{
    // A home laid beside the window for a switch that no longer comes is taken away.
    if (m_homeViewController && controller != m_homeViewController && m_homeViewController->isViewLoaded()
        && m_homeViewController->view()->superview() == m_window && m_window->rootViewController() != m_homeViewController)
        m_homeViewController->view()->removeFromSuperview();
    m_window->setRootViewController(controller);
}

void AppDelegate::startPushClient()
{
    platform::PushClient *push = platform::PushClient::shared();
    push->start(AppConfig::pushAppId(), AppConfig::pushAppKey(), AppConfig::pushAppSecret(), this);
    push->registerRemoteNotifications(kRemoteNotificationTypes);
}

void AppDelegate::resetPushBadge()
{
    platform::PushClient::shared()->resetBadge();
}
