#pragma once

#include "platform/foundation/MainQueue.h"
#include "platform/kits/push/PushClientDelegate.h"
#include "platform/kits/push/UserNotificationCenterDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/kits/sharing/WeChatClientDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace platform {
class Window;
class ViewController;
}
class LoginViewController2;
class PHomeViewController;

// The application delegate: runs the launch sequence, owns the window and the two screens that
// take turns as its root, and switches between them on the login flag alone.
class AppDelegate : public QObject,
                    public platform::ApplicationDelegate,
                    public platform::NavigationControllerDelegate,
                    public platform::PushClientDelegate,
                    public platform::WeChatClientDelegate,
                    public platform::UserNotificationCenterDelegate,
                    public platform::AlertViewDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The running application's delegate (nullptr before the application loop has one).
    static AppDelegate *shared();

    bool didFinishLaunching(const QVariantMap &launchOptions) override;
    void didBecomeActive() override;

    PHomeViewController *homeNavViewController();
    platform::NavigationController *loginViewController();
    LoginViewController2 *loginVC();
    platform::Window *window() const { return m_window; }

    void willShowViewController(platform::NavigationController *navigationController,
                                platform::ViewController *viewController, bool animated) override;

    // Starts the one observation of the login flag, at most once per run.
    void startLoginObservation();
    bool isObservingLogin() const { return m_observingLogin; }

    // Token sign-in in the background; the completion runs once, right after a successful reply.
    void backGroundloginIn(std::function<void()> completion);
    void gotoLoginVC();
    void handleLoginResult(const QVariantMap &data);
    // The same with the organization that the login request was sent with.
    void handleLoginResult(const QVariantMap &data, const QString &organization);
    void handleCookie();
    void clearCookies();
    void bindGeTui();
    // After a failed push binding: the run's shared retry (see PushBindRetry).
    void scheduleBindRetry(std::function<void()> bind);

    // Asks the portal for a newer build; a newer one opens the update alert.
    void checkAppUpdate();
    void showUpdate(const QString &notes, bool isForce);
    void clickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex) override;

    // Addresses and links opened by other programs go to the WeChat client; its authorisation
    // replies become "WechatAuthCode" half a second later.
    bool openURL(const QUrl &url, const QVariantMap &options) override;
    bool continueUserActivity(const platform::UserActivity &activity) override;
    void onResp(const platform::WeChatAuthResponse &response) override;

    // Push client reports: the client id is stored for the next binding, and bound at once when
    // someone is signed in and the id is not the stored one; arrivals while someone is signed in
    // become the in-process notifications that the web home turns into page loads.
    void didRegisterClient(const QString &clientId) override;
    bool acceptsNotification(const QVariantMap &userInfo) override;
    void willPresentNotification(const QVariantMap &userInfo, std::function<void(int options)> completion) override;
    void didReceiveNotification(const QVariantMap &userInfo, std::function<void(int fetchResult)> completion) override;
    void didReceivePayload(const QByteArray &payload, const QString &taskId, const QString &messageId,
                           bool offline, const QString &appId, std::function<void(int fetchResult)> completion) override;

    // Notification-centre reports. The push client, not this delegate, is the centre's delegate,
    // so these are reached only when called directly.
    void userNotificationCenter(platform::UserNotificationCenter *center, const platform::UserNotification &notification,
                                std::function<void(int options)> completion) override;
    void userNotificationCenter(platform::UserNotificationCenter *center, const platform::NotificationResponse &response,
                                std::function<void()> completion) override;

    qint64 regidFailedCount() const;
    void setRegidFailedCount(qint64 count);

    bool isAppBackground() const { return m_isAppBackground; }
    QVariantMap pushDictionary() const { return m_pushDictionary; }
    QString urlStr() const { return m_urlStr; }
    void setUrlStr(const QString &url) { m_urlStr = url; }
    QString pushJson() const { return m_pushJson; }

private:
    // A token sign-in that failed: the message goes to the sign-in screen, which becomes root.
    void signInFailed(const QString &message);
    // Whether a push that `how` (arrived, received) is presented; else a log line says why not.
    static bool pushIsForTheSignedInUser(const char *how);
    void applyLoginFlag(bool isLogin);
    void setRoot(platform::ViewController *controller);
    void scheduleHomeSwitch();
    void prepareHome();
    void startPushClient();
    void resetPushBadge();

    QPointer<PHomeViewController> m_homeViewController;
    QPointer<platform::NavigationController> m_loginNavigationController;
    QPointer<LoginViewController2> m_loginVC;
    bool m_isAppBackground = false;
    QVariantMap m_pushDictionary;
    platform::Window *m_window = nullptr;
    QString m_urlStr;
    QString m_pushJson;
    bool m_observingLogin = false;
};
