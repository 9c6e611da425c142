// What reaches the application from outside: push client reports and the WeChat hand-off.
#include "app/launch/AppDelegate.h"

#include "app/session/LoginModel.h"
#include "app/account/WechatSignIn.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/ui/UserActivity.h"

namespace {
constexpr int kNoPresentation = 0;
constexpr int kFetchResultNoData = 1;
constexpr double kWechatReplyDelay = 0.5;
}

void AppDelegate::didRegisterClient(const QString &clientId)
{
    LoginModel *login = LoginModel::sharedInstance();
    const bool changed = clientId != login->c_id();
    login->setC_id(clientId);
    // A sign-in binds the id it finds stored. One that finished before this id came (or found
    // another) has left the portal with an id the gateway does not send to: bind the current one.
    // The flag alone is no sign-in: a launch that restores a login sets it before the token
    // sign-in has brought the user record, and that sign-in binds whatever id is stored by then.
    const std::shared_ptr<UserModel> user = login->userModel();
    if (changed && login->isLogin() && user && !user->user_id.isEmpty())
        bindGeTui();
}

// A push reaches this installation while someone is signed in, for them; one that comes while
// nobody is (the portal still had the id bound to whoever signed out) is meant for somebody else.
bool AppDelegate::pushIsForTheSignedInUser(const char *how)
{
    if (LoginModel::sharedInstance()->isLogin())
        return true;
    platform::log(QStringLiteral("push: a notification %1 while nobody is signed in was not presented").arg(QLatin1String(how)));
    return false;
}

// Declined before the desktop shows it too: in the background the push client presents by itself.
bool AppDelegate::acceptsNotification(const QVariantMap &)
{
    return pushIsForTheSignedInUser("arrived");
}

void AppDelegate::willPresentNotification(const QVariantMap &userInfo, std::function<void(int)> completion)
{
    if (pushIsForTheSignedInUser("arrived"))
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("GeTuiPushLoadNewWeb"), userInfo);
    if (completion)
        completion(kNoPresentation);
}

void AppDelegate::userNotificationCenter(platform::UserNotificationCenter *, const platform::UserNotification &notification,
                                         std::function<void(int)> completion)
{
    LoginModel::sharedInstance()->setMessageCount(0);
    m_isAppBackground = false;
    if (notification.request.isPush())
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("GeTuiPushLoadNewWeb"),
                                                            notification.request.content.userInfo);
    if (completion)
        completion(kNoPresentation);
}

void AppDelegate::userNotificationCenter(platform::UserNotificationCenter *, const platform::NotificationResponse &response,
                                         std::function<void()> completion)
{
    m_isAppBackground = true;
    const platform::NotificationRequest &request = response.notification.request;
    if (request.isPush())
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("backGeTuiPushLoadNewWeb"), request.content.userInfo);
    if (completion)
        completion();
}

void AppDelegate::didReceiveNotification(const QVariantMap &userInfo, std::function<void(int)> completion)
{
    if (pushIsForTheSignedInUser("received"))
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("backGeTuiPushLoadNewWeb"), userInfo);
    if (completion)
        completion(kFetchResultNoData);
}

void AppDelegate::didReceivePayload(const QByteArray &, const QString &, const QString &, bool, const QString &,
                                    std::function<void(int)> completion)
{
    if (completion)
        completion(kFetchResultNoData);
}

bool AppDelegate::openURL(const QUrl &url, const QVariantMap &)
{
    return platform::WeChatClient::handleOpenURL(url, this);
}

bool AppDelegate::continueUserActivity(const platform::UserActivity &activity)
{
    return platform::WeChatClient::handleOpenUniversalLink(activity.webpageURL, this);
}

void AppDelegate::onResp(const platform::WeChatAuthResponse &response)
{
    const QVariantMap reply{{QStringLiteral("code"), response.code.isNull() ? QString("") : response.code},
                            {QStringLiteral("state"), response.state.isNull() ? QString("") : response.state}};
    platform::MainQueue::after(kWechatReplyDelay, [reply] {
        platform::NotificationCenter::defaultCenter()->post(WechatSignIn::replyNotification(), reply);
    });
}
