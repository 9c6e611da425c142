// Minimal token sign-in until the portal road is in place: with no portal to ask, a stored
// login cannot be confirmed, so it ends signed out.
#include "app/core/AppDelegate.h"

#include "app/core/LoginModel.h"

void AppDelegate::backGroundloginIn(std::function<void()>)
{
    platform::MainQueue::async([this] { gotoLoginVC(); });
}

void AppDelegate::gotoLoginVC()
{
    LoginModel::sharedInstance()->setIsLogin(false);
    startLoginObservation();
}

void AppDelegate::handleLoginResult(const QVariantMap &) {}
void AppDelegate::handleCookie() {}
void AppDelegate::clearCookies() {}
void AppDelegate::bindGeTui() {}
