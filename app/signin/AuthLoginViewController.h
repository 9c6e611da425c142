#pragma once

#include "platform/kits/views/LinkLabelDelegate.h"
#include "platform/ui/ViewController.h"

#include <QVariantMap>

class LoginViewModel;
namespace platform {
class Button;
class Command;
class ImageView;
class Label;
class LinkLabel;
class TextField;
}

// The WeChat account-binding screen: shown when the portal knows the WeChat identity but no
// account is bound to it. The parent signs in once with account and password; the sign-in
// carries the binding parameters, so the portal binds the identity and signs the user in. The
// screen goes away as soon as the login flag becomes YES.
class AuthLoginViewController : public platform::ViewController, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    explicit AuthLoginViewController(QObject *parent = nullptr);
    ~AuthLoginViewController() override;

    QString city() const { return m_city; }
    void setCity(const QString &city) { m_city = city; }
    QString provinces() const { return m_provinces; }
    void setProvinces(const QString &provinces) { m_provinces = provinces; }
    QString school() const { return m_school; }
    void setSchool(const QString &school) { m_school = school; }
    // The binding parameters the portal gave for the WeChat identity: a dictionary, or none.
    QVariant params() const { return m_params; }
    void setParams(const QVariant &params) { m_params = params; }

    platform::TextField *accountField() const { return m_accountField; }
    platform::TextField *passWordField() const { return m_passWordField; }
    platform::Button *userInstructionsBtn() const { return m_userInstructionsBtn; }
    platform::LinkLabel *userInstructionsLabel() const { return m_userInstructionsLabel; }
    platform::Button *loginBtn() const { return m_loginBtn; }
    platform::Label *captionLabel() const { return m_caption; }
    LoginViewModel *loginViewModel() const { return m_loginViewModel; }

    void viewDidLoad() override;
    void createSubviews();
    void bindViewModel();

    void login();
    void checkUserInstructions(platform::Button *sender);
    void didSelectLink(platform::LinkLabel *label, const QString &address) override;

private:
    QString m_city;
    QString m_provinces;
    QString m_school;
    QVariant m_params;
    platform::TextField *m_accountField = nullptr;
    platform::TextField *m_passWordField = nullptr;
    platform::Button *m_userInstructionsBtn = nullptr;
    platform::LinkLabel *m_userInstructionsLabel = nullptr;
    platform::Button *m_loginBtn = nullptr;
    platform::Label *m_caption = nullptr;
    platform::Command *m_loginButtonCommand = nullptr;
    LoginViewModel *m_loginViewModel = nullptr;
};
