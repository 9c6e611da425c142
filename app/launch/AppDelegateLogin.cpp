// The application delegate's token sign-in, login-reply storage, portal cookie copy and push
// binding with its hourly retries.
#include "app/launch/AppDelegate.h"

#include "app/session/LoginCookieCopy.h"
#include "app/session/LoginModel.h"
#include "app/session/PushBindRetry.h"
#include "app/portal/RequestInterface.h"
#include "app/signin/LoginViewController2.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/records/RecordMapper.h"
#include "platform/net/CookieStore.h"

#include <QPointer>

namespace {

bool hasClientId(const QString &clientId)
{
    return !clientId.isEmpty();
}

} // namespace

void AppDelegate::backGroundloginIn(std::function<void()> completion)
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString token = login->login_token();
    const QString organization = login->siteCode();
    RequestInterface::setOrganization(organization);

    QPointer<AppDelegate> self(this);
    RequestInterface::tokenLogin(token, [self, organization, completion = std::move(completion)](
                                            qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
        if (!self)
            return;
        if (status != 200) {
            self->loginVC()->setMessage(error ? error->errorDescription() : QString());
            self->gotoLoginVC();
            return;
        }
        if (!data.isValid() || !platform::isDictionary(data))
            platform::log(QStringLiteral("token sign-in: the reply's data is not a dictionary; nothing of it is stored"));
        self->handleCookie();
        self->handleLoginResult(data.toMap(), organization);
        if (hasClientId(LoginModel::sharedInstance()->c_id()))
            self->bindGeTui();
        LoginModel::sharedInstance()->setIsLogin(true);
        self->startLoginObservation();
        if (completion)
            completion();
    });
}

void AppDelegate::gotoLoginVC()
{
    LoginModel::sharedInstance()->setIsLogin(false);
    startLoginObservation();
}

void AppDelegate::handleLoginResult(const QVariantMap &data)
{
    handleLoginResult(data, RequestInterface::getCurrentOrganization());
}

void AppDelegate::handleLoginResult(const QVariantMap &data, const QString &organization)
{
    LoginModel *login = LoginModel::sharedInstance();
    login->setSiteCode(organization);
    login->setUser_type(platform::intValue(data.value(QStringLiteral("user_type"))));
    login->setUserModel(platform::RecordMapper::map<UserModel>(data.value(QStringLiteral("user"))));
    login->setSiteInfo(platform::RecordMapper::map<SiteModel>(data.value(QStringLiteral("siteInfo"))));
    login->setSsoinfo(platform::RecordMapper::map<SsoModel>(data.value(QStringLiteral("ssoinfo"))));
    if (data.contains(QStringLiteral("login_token"))) {
        const QVariant token = data.value(QStringLiteral("login_token"));
        if (platform::isString(token) || platform::isNumber(token))
            login->setLogin_token(platform::describe(token));
        else
            platform::log(QStringLiteral("login reply: \"login_token\" is not a text; the stored token stays"));
    }
    login->setIsLogin(true);
}

void AppDelegate::handleCookie()
{
    LoginCookieCopy::saveFromSharedStore();
}

void AppDelegate::clearCookies()
{
    LoginCookieCopy::remove();
    LoginCookieCopy::deletePortalCookies();
}

void AppDelegate::bindGeTui()
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString clientId = login->c_id();
    if (!hasClientId(clientId))
        return;
    const std::shared_ptr<UserModel> user = login->userModel();
    QPointer<AppDelegate> self(this);
    RequestInterface::bindGeTuiWithC_id(clientId, user ? user->user_id : QString(), QStringLiteral("1"),
                                        [self](qint32 status, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
        if (!self || status == 200)
            return;
        self->scheduleBindRetry([self] {
            if (self)
                self->bindGeTui();
        });
    });
}

void AppDelegate::scheduleBindRetry(std::function<void()> bind)
{
    PushBindRetry::sharedInstance()->schedule(std::move(bind));
}

qint64 AppDelegate::regidFailedCount() const
{
    return PushBindRetry::sharedInstance()->failedCount();
}

void AppDelegate::setRegidFailedCount(qint64 count)
{
    PushBindRetry::sharedInstance()->setFailedCount(count);
}
