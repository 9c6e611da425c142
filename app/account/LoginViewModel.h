#pragma once

#include "app/portal/ResponseErrorInfo.h"
#include "platform/foundation/Observable.h"
#include "platform/kits/reactive/Command.h"
#include "platform/foundation/Error.h"
#include "platform/kits/reactive/Signal.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The view model of the sign-in screens: what the user typed, what the WeChat road supplies,
// and the portal calls of those screens as commands. A successful sign-in is finished here:
// the login cookies are copied, the reply is stored in LoginModel (the login flag last) and the
// push client id is bound to the user.
//
// Every command reports at most one next value and then completes, or fails with an error
// whose domain is empty and whose user information holds the text to show under "msg".
// The typed password lives only in memory here; it is stored by the screens in the keychain
// and never logged.
class LoginViewModel : public platform::Observable
{
    Q_OBJECT
    Q_PROPERTY(QString city READ city WRITE setCity)
    Q_PROPERTY(QString provinces READ provinces WRITE setProvinces)
    Q_PROPERTY(QString school READ school WRITE setSchool)
    Q_PROPERTY(QString authCode READ authCode WRITE setAuthCode)
    Q_PROPERTY(QString userCode READ userCode WRITE setUserCode)
    Q_PROPERTY(QString userPassword READ userPassword WRITE setUserPassword)
public:
    explicit LoginViewModel(QObject *parent = nullptr);

    QVariant valueForKey(const QString &keyPath) const override;

    QVariantList sites() const { return m_sites; }
    QString city() const { return m_city; }
    void setCity(const QString &city);
    QString provinces() const { return m_provinces; }
    void setProvinces(const QString &provinces);
    QString school() const { return m_school; }
    void setSchool(const QString &school);
    QString authCode() const { return m_authCode; }
    void setAuthCode(const QString &authCode);
    QString userCode() const { return m_userCode; }
    void setUserCode(const QString &userCode);
    QString userPassword() const { return m_userPassword; }
    void setUserPassword(const QString &userPassword);
    // Binding parameters of a WeChat identity without an account (set by the binding screen): a
    // dictionary, or none (an invalid value). A dictionary, even an empty one, makes the password
    // sign-in a binding one; anything else counts as none.
    QVariant authParams() const { return m_authParams; }
    void setAuthParams(const QVariant &params);
    QUrl avatarURL() const { return m_avatarURL; }
    void setAvatarURL(const QUrl &url) { m_avatarURL = url; }

    // 1 while account, password and the request organization are all non-empty, else 0;
    // again on every change of any of them.
    platform::Signal loginEnableSignal() const { return m_loginEnableSignal; }

    // Input: a number whose truth is the calling screen's parent flag.
    platform::Command *loginCommand() const { return m_loginCommand; }
    platform::Command *wechatLoginCommand() const { return m_wechatLoginCommand; }
    // Input: the school's site id; next: the reply's data ("h5_logo", "name").
    platform::Command *logoCommand() const { return m_logoCommand; }
    // Next: the agreement as HTML text.
    platform::Command *requestAgreementUser() const { return m_requestAgreementUser; }
    platform::Command *requestAgreementPrivacy() const { return m_requestAgreementPrivacy; }
    // Input: a search key; next: the schools found.
    platform::Command *requestSiteCommand() const { return m_requestSiteCommand; }
    platform::Command *bindWechatCommand() const { return m_bindWechatCommand; }

    // The steps of a successful sign-in.
    void handleLoginResult(const QVariantMap &data);
    // Binds the push client id to the signed-in user; a refusal is retried an hour later, with
    // the retry count shared by every binding path of the run. Runs also after this view model
    // is gone.
    static void bindGeTui();
    static void handleCookie();

    // The text of an error ("msg"), or its description when it has none.
    static QString messageOf(const platform::Error &error);

private:
    platform::Signal loginRequest(bool patriarch, bool bindingOnly);
    platform::Signal wechatLoginRequest(bool patriarch);
    platform::Signal dataRequest(const std::function<void(std::function<void(qint32, const QVariant &,
                                                                              std::shared_ptr<ResponseErrorInfo>)>)> &send);
    // Stores a successful sign-in reply and binds the push client; then the subscriber completes.
    void finishSignIn(const QVariant &data, bool patriarch);
    void setText(QString &member, const QString &value, const char *key);

    QVariantList m_sites;
    QString m_city;
    QString m_provinces;
    QString m_school;
    QString m_authCode;
    QString m_userCode;
    QString m_userPassword;
    QVariant m_authParams;
    QUrl m_avatarURL;
    platform::Signal m_loginEnableSignal;
    platform::Command *m_bindWechatCommand = nullptr;
    platform::Command *m_wechatLoginCommand = nullptr;
    platform::Command *m_loginCommand = nullptr;
    platform::Command *m_logoCommand = nullptr;
    platform::Command *m_requestSiteCommand = nullptr;
    platform::Command *m_requestAgreementUser = nullptr;
    platform::Command *m_requestAgreementPrivacy = nullptr;
};
