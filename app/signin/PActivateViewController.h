#pragma once

#include "app/ui/BaseViewController.h"

#include <QPointer>

namespace platform {
class Button;
class TextField;
}

// Account activation: the parent proves who they are with name and identity-card number; the
// portal answers the account's user id, with which the account-setting screen is pushed. Its
// controls come from the layout named after the class.
class PActivateViewController : public BaseViewController
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString cartNo READ cartNo WRITE setCartNo)
public:
    explicit PActivateViewController(QObject *parent = nullptr);

    platform::TextField *userNameTextField() const { return m_userNameTextField; }
    platform::TextField *cartNoTextField() const { return m_cartNoTextField; }
    platform::Button *activateBtn() const { return m_activateBtn; }
    // Follow the fields' texts.
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    QString cartNo() const { return m_cartNo; }
    void setCartNo(const QString &cartNo) { m_cartNo = cartNo; }

    void loadView() override;
    void viewDidLoad() override;
    void confirgSubView();
    void bindEvent();
    void submit();

private:
    void verified(qint32 status, const QVariant &data, const QString &errorText);

    QPointer<platform::TextField> m_userNameTextField;
    QPointer<platform::TextField> m_cartNoTextField;
    QPointer<platform::Button> m_activateBtn;
    QString m_userName;
    QString m_cartNo;
};
