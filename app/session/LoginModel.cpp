/*
 * Implements the shared login record as thin accessors over two stores. Plain values go to the
 * user defaults and are flushed after each write. The password and the login token are UTF-8
 * keychain items under one service. Text and boolean properties come from two macros, each pairing
 * a getter and a setter with a fixed storage key. Nothing is cached, so every read reflects the
 * store. Only isLogin reaches observers, through valueForKey and didSetValue.
 */
#include "app/session/LoginModel.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"

namespace {

platform::UserDefaults *defaults() { return platform::UserDefaults::standard(); }

} // namespace

LoginModel *LoginModel::sharedInstance()
{
    return platform::sharedInstance<LoginModel>([]() { return new LoginModel; });
}

QVariant LoginModel::valueForKey(const QString &keyPath) const
{
    // Every other key path answers an invalid QVariant.
    if (keyPath == QLatin1String("isLogin"))
        return isLogin();
    return {};
}

void LoginModel::logout()
{
    setIsLogin(false);
    setUserName(QString(""));
    setPassword(QString(""));
}

QString LoginModel::storedText(const QString &key)
{
    const QVariant value = defaults()->objectForKey(key);
    // A missing key yields a null QString, which keeps it apart from a stored empty text.
    return value.isValid() ? value.toString() : QString();
}

void LoginModel::storeText(const QString &key, const QString &value)
{
    // A null text is stored as an invalid QVariant rather than as an empty string.
    defaults()->setObject(value.isNull() ? QVariant() : QVariant(value), key);
    defaults()->synchronize();
}

bool LoginModel::storedBool(const QString &key) { return defaults()->boolForKey(key); }

void LoginModel::storeBool(const QString &key, bool value)
{
    defaults()->setBool(value, key);
    defaults()->synchronize();
}

// The same service also holds the saved cookie copy of LoginCookieCopy, under its own account.
QString LoginModel::secretService() { return QStringLiteral("com.kova.epzanqp.login"); }

QString LoginModel::secretText(const QString &account)
{
    const auto secret = platform::Keychain::password(secretService(), account);
    if (!secret)
        return {};
    // An existing empty item gives an empty but non-null text, so callers can tell it from a
    // missing item, which gives null.
    return secret->isEmpty() ? QString("") : QString::fromUtf8(*secret);
}

void LoginModel::storeSecretText(const QString &account, const QString &value)
{
    // Null removes the item, while an empty text is stored as empty bytes. So logout, which passes
    // empty texts, keeps an empty password item instead of deleting it.
    const bool ok = value.isNull() ? platform::Keychain::remove(secretService(), account)
                                   : platform::Keychain::setPassword(secretService(), account, value.toUtf8());
    if (!ok)
        platform::log(QStringLiteral("LoginModel: the keychain refused to store %1").arg(account));
}

bool LoginModel::isLogin() const { return storedBool(QStringLiteral("isLoginForST")); }

void LoginModel::setIsLogin(bool isLogin)
{
    storeBool(QStringLiteral("isLoginForST"), isLogin);
    // Observers hear of the change only after the new value is stored, so a read from their
    // handler already sees it.
    didSetValue(QStringLiteral("isLogin"), isLogin);
}

QString LoginModel::login_token() const { return secretText(QStringLiteral("loginTokenForST")); }
void LoginModel::setLogin_token(const QString &token) { storeSecretText(QStringLiteral("loginTokenForST"), token); }

QString LoginModel::password() const { return secretText(QStringLiteral("passwordForST")); }
void LoginModel::setPassword(const QString &password) { storeSecretText(QStringLiteral("passwordForST"), password); }

#define ZANQ_TEXT_PROPERTY(getter, setter, key) \
    QString LoginModel::getter() const { return storedText(QStringLiteral(key)); } \
    void LoginModel::setter(const QString &value) { storeText(QStringLiteral(key), value); }

#define ZANQ_BOOL_PROPERTY(getter, setter, key) \
    bool LoginModel::getter() const { return storedBool(QStringLiteral(key)); } \
    void LoginModel::setter(bool value) { storeBool(QStringLiteral(key), value); }

// Storage keys do not always follow the property name: c_id uses "cid", and localRegid and the CDN
// roots carry no ForST suffix. Renaming a key abandons any values saved under the old one.
ZANQ_TEXT_PROPERTY(siteCode, setSiteCode, "siteCodeForST")
ZANQ_TEXT_PROPERTY(userName, setUserName, "userNameForST")
ZANQ_TEXT_PROPERTY(provinces, setProvinces, "provincesForST")
ZANQ_TEXT_PROPERTY(city, setCity, "cityForST")
ZANQ_TEXT_PROPERTY(school, setSchool, "schoolForST")
ZANQ_TEXT_PROPERTY(localUrl, setLocalUrl, "localUrlForST")
ZANQ_TEXT_PROPERTY(localUrlKp, setLocalUrlKp, "localUrlKpForST")
ZANQ_TEXT_PROPERTY(localRegid, setLocalRegid, "localRegid")
ZANQ_TEXT_PROPERTY(c_id, setC_id, "cid")
ZANQ_TEXT_PROPERTY(terminalCDN, setTerminalCDN, "terminalCdn")
ZANQ_TEXT_PROPERTY(czCDN, setCzCDN, "czCdn")
ZANQ_TEXT_PROPERTY(baseCDN, setBaseCDN, "baseCdn")
ZANQ_TEXT_PROPERTY(registerCDN, setRegisterCDN, "registerCdn")
ZANQ_TEXT_PROPERTY(zzczCDN, setZzczCDN, "zzczCdn")
ZANQ_TEXT_PROPERTY(kpCDN, setKpCDN, "kpCdn")

ZANQ_BOOL_PROPERTY(isLocal, setIsLocal, "isLocalForST")
ZANQ_BOOL_PROPERTY(isHiddenWechatLogin, setIsHiddenWechatLogin, "isHiddenWechatLogin")
ZANQ_BOOL_PROPERTY(isFirstInstall, setIsFirstInstall, "isFirstInstall")
ZANQ_BOOL_PROPERTY(isNotBeforeVersion, setIsNotBeforeVersion, "isNotBeforeVersion")

bool LoginModel::isLoginOut() const { return defaults()->contains(QStringLiteral("isLoginOut")); }
// Storing false still creates the key, so after setIsLoginOut(false), isLoginOut() returns true.
void LoginModel::setIsLoginOut(bool value) { storeBool(QStringLiteral("isLoginOut"), value); }
