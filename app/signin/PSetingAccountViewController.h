#pragma once

#include "app/ui/BaseViewController.h"

#include <QPointer>

namespace platform {
class Button;
class TextField;
}

// Account setting after an activation: the parent chooses an account name and a password for
// the activated user id; on success the navigation stack returns to its root (the sign-in
// screen). Its controls come from the layout named after the class.
class PSetingAccountViewController : public BaseViewController
{
    Q_OBJECT
    Q_PROPERTY(QString account READ account WRITE setAccount)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword)
public:
    explicit PSetingAccountViewController(QObject *parent = nullptr);

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    platform::TextField *accountTextField() const { return m_accountTextField; }
    platform::TextField *passwordTextField() const { return m_passwordTextField; }
    platform::TextField *confirmPasswordTextField() const { return m_confirmPasswordTextField; }
    platform::Button *setingBtn() const { return m_setingBtn; }
    // Follow the fields' texts.
    QString account() const { return m_account; }
    void setAccount(const QString &account) { m_account = account; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &password) { m_confirmPassword = password; }

    void loadView() override;
    void viewDidLoad() override;
    void bindEvent();
    void confirm();

private:
    void stored(qint32 status, const QVariant &data, const QString &errorText);

    QString m_userId;
    QPointer<platform::TextField> m_accountTextField;
    QPointer<platform::TextField> m_passwordTextField;
    QPointer<platform::TextField> m_confirmPasswordTextField;
    QPointer<platform::Button> m_setingBtn;
    QString m_account;
    QString m_password;
    QString m_confirmPassword;
};
