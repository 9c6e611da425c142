/*
 * Turns the sign-in screens' input and the portal's replies into reactive commands. Each command
 * builds a Signal that sends one request through RequestInterface and reports its data or an Error
 * made by messageError. The password and WeChat sign-ins share a tail, finishSignIn, which copies
 * cookies, stores the reply in LoginModel and binds the push client through PushBinding, retrying
 * via PushBindRetry. The typed fields are observable through valueForKey and didSetValue, which is
 * what loginEnableSignal listens to.
 */
#include "app/account/LoginViewModel.h"

#include "app/account/PushBinding.h"
#include "app/portal/BaseRequestManager.h"
#include "app/session/LoginCookieCopy.h"
#include "app/session/LoginModel.h"
#include "app/session/PushBindRetry.h"
#include "app/portal/RequestInterface.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/kits/records/RecordMapper.h"
#include "platform/net/CookieStore.h"

namespace {

using platform::Error;
using platform::Signal;
using platform::Subscriber;

constexpr double kSecondBindingDelay = 3;
constexpr int kNoAccountBound = 8888;
constexpr int kRestrictedUserType = 5;

const QString kNoPermission = QStringLiteral("亲，您没有权限登录");
const QString kNoSchoolFound = QStringLiteral("没有该学校");
// A failure without an error record: the portal answered, but not in a form that tells why.
const QString kUnreadableReply = QStringLiteral("服务器繁忙，请稍后再试");

// The domain is always empty, and the text to show sits under "msg", where messageOf looks for it.
Error messageError(qint64 code, const QString &message)
{
    return Error(QString(QLatin1String("")), code, {{QStringLiteral("msg"), message}});
}

// A null record gives code 0 with kUnreadableReply; otherwise the record's code and description
// pass through unchanged.
Error errorFrom(const std::shared_ptr<ResponseErrorInfo> &record)
{
    if (!record)
        return messageError(0, kUnreadableReply);
    return messageError(record->errorCode(), record->errorDescription());
}

// A binding value of the WeChat road: text as is, a number as its decimal text, else empty.
QString bindingValue(const QVariantMap &params, const QString &key, bool emptyWhenMissing = true)
{
    // Example: {"nick": 42} gives "42" for "nick". A list, a map or a missing key gives the empty
    // text, or the null QString when emptyWhenMissing is false.
    const QVariant value = params.value(key);
    if (platform::isString(value) || platform::isNumber(value))
        return platform::scalarText(value);
    return emptyWhenMissing ? QStringLiteral("") : QString();
}

bool isRestrictedUser(const QVariant &data)
{
    // A reply whose "user" entry does not map to a UserModel yields a null pointer and counts as
    // not restricted.
    const auto user = platform::RecordMapper::map<UserModel>(data.toMap().value(QStringLiteral("user")));
    return user && user->user_type == kRestrictedUserType;
}

} // namespace

LoginViewModel::LoginViewModel(QObject *parent)
    : Observable(parent)
{
    // Every command is parented to this object, so it is deleted with the view model.
    m_bindWechatCommand = new platform::Command([this](const QVariant &) { return loginRequest(true, true); }, this);
    // combineLatest fires on each change of any of the three observed values. The third value is
    // read again from the manager rather than from `latest`. Example: userCode "a" with an empty
    // password gives 0.
    m_loginEnableSignal = Signal::combineLatest(
        {platform::observeSignal(this, QStringLiteral("userCode")),
         platform::observeSignal(this, QStringLiteral("userPassword")),
         platform::observeSignal(BaseRequestManager::sharedInstance(), QStringLiteral("organization"))},
        [](const QVariantList &latest) {
            const bool filled = !latest.at(0).toString().isEmpty() && !latest.at(1).toString().isEmpty()
                                && !BaseRequestManager::sharedInstance()->organization().isEmpty();
            return QVariant(filled ? 1 : 0);
        });
    m_loginCommand = new platform::Command(
        [this](const QVariant &input) { return loginRequest(platform::boolValue(input), false); }, this);
    m_wechatLoginCommand = new platform::Command(
        [this](const QVariant &input) { return wechatLoginRequest(platform::boolValue(input)); }, this);
    m_requestSiteCommand = new platform::Command(
        [this](const QVariant &input) {
            const QString key = input.toString();
            // The request may answer after the view model is gone; the QPointer keeps the reply
            // from writing into a deleted object.
            QPointer<LoginViewModel> self(this);
            return Signal([self, key](const Subscriber &subscriber) {
                RequestInterface::requsetSiteWithSearchkey(
                    key, [self, subscriber](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
                        if (status != 200) {
                            subscriber.sendError(errorFrom(error));
                            return;
                        }
                        if (self)
                            self->m_sites = data.toList();
                        // An empty answer is still sent as a next value before the error, so a
                        // subscriber sees [] and then kNoSchoolFound.
                        subscriber.sendNext(data);
                        if (data.toList().isEmpty() && data.toMap().isEmpty())
                            subscriber.sendError(messageError(0, kNoSchoolFound));
                        else
                            subscriber.sendCompleted();
                    });
            });
        },
        this);
    m_logoCommand = new platform::Command(
        [this](const QVariant &input) {
            const QString siteId = platform::scalarText(input);
            // The site id is taken as scalar text, so a number input such as 12 becomes "12".
            return dataRequest([siteId](auto response) { RequestInterface::requestSchoolLogo(siteId, response); });
        },
        this);
    m_requestAgreementUser = new platform::Command(
        [this](const QVariant &) {
            return dataRequest([](auto response) { RequestInterface::requestAgreementUser(response); });
        },
        this);
    m_requestAgreementPrivacy = new platform::Command(
        [this](const QVariant &) {
            return dataRequest([](auto response) { RequestInterface::requestAgreementPrivacy(response); });
        },
        this);
}

// Answers only the key paths that observeSignal watches on this object; any other key gives an
// invalid QVariant.
QVariant LoginViewModel::valueForKey(const QString &keyPath) const
{
    if (keyPath == QLatin1String("userCode"))
        return m_userCode;
    if (keyPath == QLatin1String("userPassword"))
        return m_userPassword;
    if (keyPath == QLatin1String("authCode"))
        return m_authCode;
    if (keyPath == QLatin1String("school"))
        return m_school;
    if (keyPath == QLatin1String("city"))
        return m_city;
    if (keyPath == QLatin1String("provinces"))
        return m_provinces;
    return QVariant();
}

// There is no equality check, so setting the same value again still notifies observers, and
// loginEnableSignal recomputes.
void LoginViewModel::setText(QString &member, const QString &value, const char *key)
{
    member = value;
    didSetValue(QLatin1String(key), value);
}

void LoginViewModel::setCity(const QString &city) { setText(m_city, city, "city"); }
void LoginViewModel::setProvinces(const QString &provinces) { setText(m_provinces, provinces, "provinces"); }
void LoginViewModel::setSchool(const QString &school) { setText(m_school, school, "school"); }
void LoginViewModel::setAuthCode(const QString &authCode) { setText(m_authCode, authCode, "authCode"); }
void LoginViewModel::setUserCode(const QString &userCode) { setText(m_userCode, userCode, "userCode"); }
void LoginViewModel::setUserPassword(const QString &password) { setText(m_userPassword, password, "userPassword"); }

void LoginViewModel::setAuthParams(const QVariant &params)
{
    // An invalid value clears the parameters silently. A non-dictionary is logged and also treated
    // as none. Any dictionary, even an empty one, is stored.
    if (params.isValid() && !platform::isDictionary(params)) {
        platform::log(QStringLiteral("LoginViewModel: binding parameters that are no dictionary were ignored"));
        m_authParams = QVariant();
        return;
    }
    m_authParams = params;
}

Signal LoginViewModel::dataRequest(
    const std::function<void(std::function<void(qint32, const QVariant &, std::shared_ptr<ResponseErrorInfo>)>)> &send)
{
    // Wraps a request function into a Signal. A non-200 status fails with errorFrom; any 200 reply
    // sends its data once and completes.
    return Signal([send](const Subscriber &subscriber) {
        send([subscriber](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
            if (status != 200) {
                subscriber.sendError(errorFrom(error));
                return;
            }
            subscriber.sendNext(data);
            subscriber.sendCompleted();
        });
    });
}

Signal LoginViewModel::loginRequest(bool patriarch, bool bindingOnly)
{
    // Set, not filled: the portal may answer an unbound identity with an empty dictionary.
    const bool binding = bindingOnly || m_authParams.isValid();
    // bindWechatCommand passes bindingOnly=true, so absent keys are sent as null QStrings. The
    // password command sends them as empty texts.
    const bool emptyWhenMissing = !bindingOnly;
    // The fields are copied when the command builds the signal, so edits made while the request
    // runs do not change it.
    const QString userCode = m_userCode;
    const QString password = m_userPassword;
    const QVariantMap params = m_authParams.toMap();
    const QString unionId = bindingValue(params, QStringLiteral("union_id"), emptyWhenMissing);
    const QString openId = bindingValue(params, QStringLiteral("open_id"), emptyWhenMissing);
    const QString nick = bindingValue(params, QStringLiteral("nick"), emptyWhenMissing);
    const QString timestamp = bindingValue(params, QStringLiteral("timestamp"), emptyWhenMissing);
    const QString sign = bindingValue(params, QStringLiteral("sign"), emptyWhenMissing);
    const QString bindType = binding ? QStringLiteral("WEIXIN") : QStringLiteral("");
    const QString loginType = binding ? QStringLiteral("1") : QStringLiteral("");
    QPointer<LoginViewModel> self(this);
    return Signal([=](const Subscriber &subscriber) {
        RequestInterface::accountBindWechatWithUserCode(
            userCode, password, unionId, openId, nick, timestamp, sign, bindType, loginType,
            [=](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
                if (status != 200) {
                    subscriber.sendError(errorFrom(error));
                    return;
                }
                // The user-type test belongs to the other road; the old binding command always makes it.
                if ((!patriarch || bindingOnly) && isRestrictedUser(data)) {
                    subscriber.sendError(messageError(0, kNoPermission));
                    return;
                }
                if (bindingOnly && !patriarch) {
                    subscriber.sendCompleted();
                    return;
                }
                // The signal completes even when the view model is gone and nothing was stored.
                if (self)
                    self->finishSignIn(data, patriarch);
                subscriber.sendCompleted();
            });
    });
}

Signal LoginViewModel::wechatLoginRequest(bool patriarch)
{
    const QString code = m_authCode;
    QPointer<LoginViewModel> self(this);
    return Signal([=](const Subscriber &subscriber) {
        // The second argument is 2 for the parent road and 1 otherwise.
        RequestInterface::loginForAppWeixinWithCode(
            code, patriarch ? 2 : 1,
            [=](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
                // An identity with no bound account is not a failure: its data goes out as the
                // only next value, carrying the binding parameters for the screen. The user is not
                // signed in.
                if (status == kNoAccountBound) {
                    subscriber.sendNext(data);
                    subscriber.sendCompleted();
                    return;
                }
                if (status != 200) {
                    subscriber.sendError(errorFrom(error));
                    return;
                }
                if (!patriarch && isRestrictedUser(data)) {
                    subscriber.sendError(messageError(0, kNoPermission));
                    return;
                }
                if (self)
                    self->finishSignIn(data, patriarch);
                subscriber.sendCompleted();
            });
    });
}

void LoginViewModel::finishSignIn(const QVariant &data, bool patriarch)
{
    // Cookies are copied before the reply is stored, so observers of the login flag set in
    // handleLoginResult already find them.
    handleCookie();
    handleLoginResult(data.toMap());
    if (!LoginModel::sharedInstance()->isLoginOut())
        return;
    // A push client that has not reported its id yet gets a second chance a little later.
    if (patriarch && LoginModel::sharedInstance()->c_id().isEmpty())
        platform::MainQueue::after(kSecondBindingDelay, [] { bindGeTui(); });
    bindGeTui();
}

void LoginViewModel::handleLoginResult(const QVariantMap &data)
{
    LoginModel *login = LoginModel::sharedInstance();
    // The site code is taken from the request layer's current organization, not from the reply.
    login->setSiteCode(RequestInterface::getCurrentOrganization());
    login->setSiteInfo(platform::RecordMapper::map<SiteModel>(data.value(QStringLiteral("siteInfo"))));
    // The web home opens this address; a reply without a text address leaves none stored.
    const QString redirect = platform::scalarText(data.value(QStringLiteral("redirect_url")));
    // scalarText gives the null text for a missing or non-scalar value; that case removes any
    // address kept from an earlier sign-in.
    if (redirect.isNull())
        platform::UserDefaults::standard()->removeObjectForKey(QStringLiteral("redirect_url"));
    else
        platform::UserDefaults::standard()->setObject(redirect, QStringLiteral("redirect_url"));
    login->setUser_type(platform::intValue(data.value(QStringLiteral("user_type"))));
    login->setUserModel(platform::RecordMapper::map<UserModel>(data.value(QStringLiteral("user"))));
    login->setSsoinfo(platform::RecordMapper::map<SsoModel>(data.value(QStringLiteral("ssoinfo"))));
    // A reply without "login_token" keeps the token already stored.
    if (data.contains(QStringLiteral("login_token")))
        login->setLogin_token(platform::scalarText(data.value(QStringLiteral("login_token"))));
    // Empty place fields keep what LoginModel already holds instead of clearing it.
    if (!m_school.isEmpty())
        login->setSchool(m_school);
    if (!m_provinces.isEmpty())
        login->setProvinces(m_provinces);
    if (!m_city.isEmpty())
        login->setCity(m_city);
    // Last: the observers of the flag find everything else stored.
    login->setIsLogin(true);
}

void LoginViewModel::bindGeTui()
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString clientId = login->c_id();
    // Static so that the delayed and retried calls need no view model.
    if (clientId.isEmpty()) {
        platform::log(QStringLiteral("regid是空的"));
        return;
    }
    PushBinding::sharedInstance()->bind(
        [](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
            // PushBinding::bind never calls back without a client id or a user id, so those cases
            // schedule no retry.
            if (status == 200) {
                platform::log(QStringLiteral("ResponseStateSuccess%1").arg(platform::describe(data)));
                return;
            }
            // Each refusal schedules a new attempt through the shared retry object, which may call
            // this function again.
            PushBindRetry::sharedInstance()->schedule([] { bindGeTui(); });
            platform::log(QStringLiteral("ResponseStateFailed%1")
                              .arg(error ? QStringLiteral("{code = %1; errorDescription = %2}")
                                               .arg(error->errorCode())
                                               .arg(error->errorDescription())
                                         : QStringLiteral("(null)")));
        });
}

void LoginViewModel::handleCookie()
{
    LoginCookieCopy::saveFromSharedStore();
}

QString LoginViewModel::messageOf(const Error &error)
{
    const QVariant message = error.userInfo().value(QStringLiteral("msg"));
    // A "msg" entry that is present but empty still wins over the description.
    return message.isValid() ? message.toString() : error.localizedDescription();
}
