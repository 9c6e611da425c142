#pragma once

#include "app/account/WechatSignIn.h"
#include "platform/kits/views/LinkLabelDelegate.h"
#include "platform/ui/AddressPickerRecord.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QVariantList>

class LoginViewModel;
namespace platform {
class Button;
class Label;
class LinkLabel;
class TextField;
class View;
struct Notification;
}

// The earlier sign-in screen: the school is found through a province and city picker and a
// school picker fed by the portal's region tree. It signs in with account and password or
// through WeChat, hands an unbound WeChat identity to the binding screen, shows the agreement
// pages and can push the account activation screen. Its fixed controls come from the layout
// named after the class; the WeChat row and the agreement line are made here.
class LoginViewController : public platform::ViewController, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    explicit LoginViewController(QObject *parent = nullptr);
    ~LoginViewController() override;

    bool isPatriarch() const { return m_isPatriarch; }
    void setIsPatriarch(bool isPatriarch) { m_isPatriarch = isPatriarch; }
    // A text shown once when the splash advert has ended.
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    // The controls of the layout.
    platform::View *provincesBg() const { return m_provincesBg; }
    platform::View *cityBg() const { return m_cityBg; }
    platform::View *schoolBg() const { return m_schoolBg; }
    platform::View *accountBg() const { return m_accountBg; }
    platform::TextField *provincesTextField() const { return m_provincesTextField; }
    platform::TextField *cityTextField() const { return m_cityTextField; }
    platform::TextField *schoolTextField() const { return m_schoolTextField; }
    platform::TextField *usernameTextField() const { return m_usernameTextField; }
    platform::TextField *passwordTextField() const { return m_passwordTextField; }
    platform::Button *userInstructionsBtn() const { return m_userInstructionsBtn; }
    platform::Button *userInstructionsLabel() const { return m_userInstructionsLabel; }
    platform::Button *loginBtn() const { return m_loginBtn; }
    platform::Button *activateBtn() const { return m_activateBtn; }
    platform::Label *tipLab() const { return m_tipLab; }
    // Made here.
    platform::LinkLabel *protocolLabel();
    platform::Label *wechatRowLabel() const { return m_wechatRowLabel; }
    platform::View *leftLine() const { return m_leftLine; }
    platform::View *rightLine() const { return m_rightLine; }
    platform::Button *wechatButton() const { return m_wechatButton; }

    LoginViewModel *loginViewModel() const { return m_loginViewModel; }
    // The region tree as received (province objects) and the picker's records built from it.
    QVariantList totalDataArr() const { return m_totalDataArr; }
    QList<platform::AddressPickerRecord> dataArr() const { return m_dataArr; }
    QSet<QString> pendingWechatStates() const { return m_wechatSignIn.pending(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void configUI();
    void bindViewModel();
    void getSchoolData();
    // The province and city picker.
    void setCity();
    // The school picker.
    void setSchool();
    // Whether the named province and city hold at least one school.
    bool checkIsinvalidData(const QString &province, const QString &city) const;
    // Black text and the placeholder in light grey in the field's font.
    static void setAttributedPlaceholder(platform::TextField *field, const QString &text);
    // Whether a school's "is_local" makes it local here: only a present mark whose integer value
    // is not 0 does; a missing or null mark, 0 and "0" do not.
    static bool marksLocal(const QVariant &is_local);
    // Whether the field may start editing; the region fields open pickers instead.
    bool textFieldShouldBeginEditing(platform::TextField *field);

    // Actions
    void login();
    void activate();
    void wechatLogin();
    void checkUserInstructions(platform::Button *sender);
    void didSelectLink(platform::LinkLabel *label, const QString &address) override;
    void wechatAuthCodeCallback(const platform::Notification &notification);
    void splashAdShowFinish();
    void jumpToAuthVC(const QVariant &params);

private:
    // The schools of the first city of that name in the first province of that name.
    QVariantList schoolsOf(const QString &province, const QString &city) const;
    void schoolChosen(const QString &name, const QVariantList &schools);
    void treeReceived(qint32 status, const QVariant &data);
    void makeWechatRow();

    bool m_isPatriarch = false;
    QString m_message;
    QPointer<platform::View> m_provincesBg;
    QPointer<platform::View> m_cityBg;
    QPointer<platform::View> m_schoolBg;
    QPointer<platform::View> m_accountBg;
    QPointer<platform::TextField> m_provincesTextField;
    QPointer<platform::TextField> m_cityTextField;
    QPointer<platform::TextField> m_schoolTextField;
    QPointer<platform::TextField> m_usernameTextField;
    QPointer<platform::TextField> m_passwordTextField;
    QPointer<platform::Button> m_userInstructionsBtn;
    QPointer<platform::Button> m_userInstructionsLabel;
    QPointer<platform::Button> m_loginBtn;
    QPointer<platform::Button> m_activateBtn;
    QPointer<platform::Label> m_tipLab;
    platform::LinkLabel *m_protocolLabel = nullptr;
    platform::Label *m_wechatRowLabel = nullptr;
    platform::View *m_leftLine = nullptr;
    platform::View *m_rightLine = nullptr;
    platform::Button *m_wechatButton = nullptr;
    LoginViewModel *m_loginViewModel = nullptr;
    QVariantList m_totalDataArr;
    QList<platform::AddressPickerRecord> m_dataArr;
    WechatSignIn m_wechatSignIn;
};
