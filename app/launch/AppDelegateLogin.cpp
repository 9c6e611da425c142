// The application delegate's token sign-in, login-reply storage, portal cookie copy and push
// binding with its hourly retries.
#include "app/launch/AppDelegate.h"

#include "app/account/PushBinding.h"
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

// A push client id counts only when non-empty; with an empty one there is nothing to bind, so no
// binding is attempted.
bool hasClientId(const QString &clientId)
{
    return !clientId.isEmpty();
}

// Whether the login reply's data holds a user record with an id.
bool namesAUser(const QVariant &data)
{
    // A reply whose data is not a dictionary names nobody.
    if (!platform::isDictionary(data))
        return false;
    // The user record comes from data["user"]; a missing record, or an id that is blank after
    // trimming (such as "  "), counts as no user.
    const auto user = platform::RecordMapper::map<UserModel>(data.toMap().value(QStringLiteral("user")));
    return user && !user->user_id.trimmed().isEmpty();
}

} // namespace

// The request organization is set to the stored site code before the token is sent, so the call
// goes out under the school the token belongs to.
void AppDelegate::backGroundloginIn(std::function<void()> completion)
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString token = login->login_token();
    const QString organization = login->siteCode();
    RequestInterface::setOrganization(organization);

    // A weak pointer: if the delegate is gone by the time the reply arrives, the reply is dropped
    // without touching it.
    QPointer<AppDelegate> self(this);
    RequestInterface::tokenLogin(token, [self, organization, completion = std::move(completion)](
                                            qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
        if (!self)
            return;
        // Any status but 200 shows the error record's text on the sign-in screen, or an empty
        // message when there is no record.
        if (status != 200) {
            self->signInFailed(error ? error->errorDescription() : QString());
            return;
        }
        // A sign-in that does not say who signed in is none: nothing could be bound to the user.
        if (!namesAUser(data)) {
            platform::log(QStringLiteral("token sign-in: a reply without a user record with an id was refused"));
            self->signInFailed(QString());
            return;
        }
        // Cookies are copied and the reply stored before binding, so the binding, and any later
        // didRegisterClient, finds the new user record.
        self->handleCookie();
        self->handleLoginResult(data.toMap(), organization);
        // Binds only when an id is already stored; an id that arrives later is bound by
        // didRegisterClient instead.
        if (hasClientId(LoginModel::sharedInstance()->c_id()))
            self->bindGeTui();
        LoginModel::sharedInstance()->setIsLogin(true);
        self->startLoginObservation();
        // The completion runs only on this success path; neither failure branch calls it.
        if (completion)
            completion();
    });
}

// The message is placed on the sign-in screen before the flag flips, so the screen already holds
// it when it becomes root.
void AppDelegate::signInFailed(const QString &message)
{
    loginVC()->setMessage(message);
    gotoLoginVC();
}

// The root changes only through the login flag: clearing it and making sure the observation runs
// lets the observer install the sign-in screen.
void AppDelegate::gotoLoginVC()
{
    LoginModel::sharedInstance()->setIsLogin(false);
    startLoginObservation();
}

// With no organization given, the reply is stored under the request layer's current one.
void AppDelegate::handleLoginResult(const QVariantMap &data)
{
    handleLoginResult(data, RequestInterface::getCurrentOrganization());
}

// Each user field is overwritten from the reply, so an absent key stores whatever the mapper makes
// of a missing value.
void AppDelegate::handleLoginResult(const QVariantMap &data, const QString &organization)
{
    LoginModel *login = LoginModel::sharedInstance();
    login->setSiteCode(organization);
    login->setUser_type(platform::intValue(data.value(QStringLiteral("user_type"))));
    login->setUserModel(platform::RecordMapper::map<UserModel>(data.value(QStringLiteral("user"))));
    login->setSiteInfo(platform::RecordMapper::map<SiteModel>(data.value(QStringLiteral("siteInfo"))));
    login->setSsoinfo(platform::RecordMapper::map<SsoModel>(data.value(QStringLiteral("ssoinfo"))));
    // login_token is optional: when it is absent the stored token stays, a number such as 12345 is
    // stored as the text "12345", and any other type is logged and ignored.
    if (data.contains(QStringLiteral("login_token"))) {
        const QVariant token = data.value(QStringLiteral("login_token"));
        if (platform::isString(token) || platform::isNumber(token))
            login->setLogin_token(platform::describe(token));
        else
            platform::log(QStringLiteral("login reply: \"login_token\" is not a text; the stored token stays"));
    }
    // The flag is set last, so anything observing it sees every field already stored.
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

// Any status but 200 hands a rebind to the shared retry; each failed attempt schedules another,
// and a retry after the delegate is gone does nothing.
void AppDelegate::bindGeTui()
{
    QPointer<AppDelegate> self(this);
    PushBinding::sharedInstance()->bind([self](qint32 status, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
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

// The failure count is kept by the shared retry object, not by the delegate.
qint64 AppDelegate::regidFailedCount() const
{
    return PushBindRetry::sharedInstance()->failedCount();
}

void AppDelegate::setRegidFailedCount(qint64 count)
{
    PushBindRetry::sharedInstance()->setFailedCount(count);
}
