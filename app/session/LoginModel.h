#pragma once

#include "app/session/SiteModel.h"
#include "app/session/SsoModel.h"
#include "app/session/UserModel.h"
#include "platform/foundation/Observable.h"

#include <QString>
#include <memory>

// The single shared record of who is signed in and to which school. Stored properties are read
// from and written to the user defaults on every access (each write flushed at once); the two
// secrets, the password and the login token, are keychain items instead. The records of the last
// login reply live in memory only. "isLogin" is observable: every set is reported, also when the
// value does not change.
class LoginModel : public platform::Observable
{
    Q_OBJECT
public:
    static LoginModel *sharedInstance();

    QVariant valueForKey(const QString &keyPath) const override;

    // Clears the flag first (so the sign-in screen is root before the texts change), then the
    // account name and the password. The token, the school and the rest stay.
    void logout();

    int messageCount() const { return m_messageCount; }
    void setMessageCount(int count) { m_messageCount = count; }

    bool isLogin() const;
    void setIsLogin(bool isLogin);

    QString login_token() const;
    void setLogin_token(const QString &token);

    QString siteCode() const;
    void setSiteCode(const QString &siteCode);

    int user_type() const { return m_userType; }
    void setUser_type(int userType) { m_userType = userType; }

    std::shared_ptr<UserModel> userModel() const { return m_userModel; }
    void setUserModel(std::shared_ptr<UserModel> model) { m_userModel = std::move(model); }
    std::shared_ptr<SsoModel> ssoinfo() const { return m_ssoinfo; }
    void setSsoinfo(std::shared_ptr<SsoModel> model) { m_ssoinfo = std::move(model); }
    std::shared_ptr<SiteModel> siteInfo() const { return m_siteInfo; }
    void setSiteInfo(std::shared_ptr<SiteModel> model) { m_siteInfo = std::move(model); }

    QString redirect_url() const { return m_redirectUrl; }
    void setRedirect_url(const QString &url) { m_redirectUrl = url; }

    QString userName() const;
    void setUserName(const QString &userName);
    QString password() const;
    void setPassword(const QString &password);
    QString provinces() const;
    void setProvinces(const QString &provinces);
    QString city() const;
    void setCity(const QString &city);
    QString school() const;
    void setSchool(const QString &school);

    bool isLocal() const;
    void setIsLocal(bool isLocal);
    bool isHiddenWechatLogin() const;
    void setIsHiddenWechatLogin(bool hidden);

    QString localUrl() const;
    void setLocalUrl(const QString &url);
    QString localUrlKp() const;
    void setLocalUrlKp(const QString &url);
    QString localRegid() const;
    void setLocalRegid(const QString &regid);
    QString c_id() const;
    void setC_id(const QString &clientId);

    QString terminalCDN() const;
    void setTerminalCDN(const QString &root);
    QString czCDN() const;
    void setCzCDN(const QString &root);
    QString baseCDN() const;
    void setBaseCDN(const QString &root);
    QString registerCDN() const;
    void setRegisterCDN(const QString &root);
    QString zzczCDN() const;
    void setZzczCDN(const QString &root);
    QString kpCDN() const;
    void setKpCDN(const QString &root);

    // YES as soon as any value is stored under its key, whatever the value.
    bool isLoginOut() const;
    void setIsLoginOut(bool isLoginOut);
    bool isFirstInstall() const;
    void setIsFirstInstall(bool isFirstInstall);
    bool isNotBeforeVersion() const;
    void setIsNotBeforeVersion(bool isNotBeforeVersion);

    // Keychain service under which the secrets of the login state are kept.
    static QString secretService();

private:
    LoginModel() = default;

    static QString storedText(const QString &key);
    static void storeText(const QString &key, const QString &value);
    static bool storedBool(const QString &key);
    static void storeBool(const QString &key, bool value);
    static QString secretText(const QString &account);
    static void storeSecretText(const QString &account, const QString &value);

    int m_messageCount = 0;
    int m_userType = 0;
    std::shared_ptr<UserModel> m_userModel;
    std::shared_ptr<SsoModel> m_ssoinfo;
    std::shared_ptr<SiteModel> m_siteInfo;
    QString m_redirectUrl;
};
