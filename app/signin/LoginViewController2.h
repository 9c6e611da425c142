#pragma once

#include "app/signin/AlertView.h"
#include "app/account/WechatSignIn.h"
#include "platform/kits/views/LinkLabelDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LoginViewModel;
namespace platform {
class Button;
class Command;
class ImageView;
class Label;
class LinkLabel;
class TextField;
class View;
struct Notification;
}

// The sign-in screen: school choice, account and password, the consent box with the agreement
// links, the forgot-password notice and WeChat sign-in. It never changes the window root: a
// successful sign-in sets the login flag through its view model, and the application delegate
// follows the flag.
class LoginViewController2 : public platform::ViewController, public platform::LinkLabelDelegate
{
    Q_OBJECT
public:
    explicit LoginViewController2(QObject *parent = nullptr);
    ~LoginViewController2() override;

    platform::ImageView *logo() const { return m_logo; }
    platform::Label *titleLabel() const { return m_titleLabel; }
    platform::Label *chooseSchoolLabel() const { return m_chooseSchoolLabel; }
    platform::TextField *accountField() const { return m_accountField; }
    platform::TextField *passWordField() const { return m_passWordField; }
    platform::Button *userInstructionsBtn() const { return m_userInstructionsBtn; }
    platform::LinkLabel *userInstructionsLabel() const { return m_userInstructionsLabel; }
    platform::Button *loginBtn() const { return m_loginBtn; }
    platform::Button *forgetPwdBtn() const { return m_forgetPwdBtn; }
    platform::Label *thirdLoginLabel() const { return m_thirdLoginLabel; }
    platform::View *leftlineView() const { return m_leftlineView; }
    platform::View *rightlineView() const { return m_rightlineView; }
    platform::Button *wechatLoginBtn() const { return m_wechatLoginBtn; }

    QString siteCode() const { return m_siteCode; }
    LoginViewModel *loginViewModel() const { return m_loginViewModel; }
    AlertView *alertView() const { return m_alertView; }

    bool isPatriarch() const { return m_isPatriarch; }
    void setIsPatriarch(bool isPatriarch) { m_isPatriarch = isPatriarch; }
    // An error text handed over by the background sign-in, shown once the splash advert is gone.
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    // The state texts of the WeChat requests still waiting for their reply.
    QSet<QString> pendingWechatStates() const { return m_wechatSignIn.pending(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void initSubviews();
    void configLoginInfo();
    void bindViewModel();

    // Actions
    void login();
    void chooseSchool();
    void forgetPwd();
    void wechatLogin();
    void checkUserInstructions(platform::Button *sender);
    void didSelectLink(platform::LinkLabel *label, const QString &address) override;
    void wechatAuthCodeCallback(const platform::Notification &notification);
    void splashAdShowFinish();
    void jumpToAuthVC(const QVariant &params);

    // The gap under the sign-in button and the bottom offset of the WeChat button (points).
    static double forgetPasswordGap(double windowWidth);
    static double bottomInset(int displayModeHeight);
    // Whether a chosen school's local mark makes it local: every mark does but one whose text is
    // "0" (the number 0 in any number form, false, or the text "0"). A missing or null mark
    // counts as local too.
    static bool marksLocal(const QVariant &isLocal);

private:
    void schoolChosen(const QString &aName, const QString &aSiteCode, const QVariant &isLocal, const QString &url,
                      const QString &url_kp, const QString &site_id);
    void showSchool(const QString &name);
    void showLogo(const QVariant &data);
    void setWechatControlsHidden(bool hidden);
    // How far the WeChat button's bottom lies above the view's bottom.
    double wechatBottom() const;
    // The share of the two large gaps that the current title leaves (see stackGapShare).
    double currentGapShare() const;
    // Brings the two large gaps in line with the current title, before each layout pass.
    void fitStackGaps();

    platform::ImageView *m_logo = nullptr;
    platform::Label *m_titleLabel = nullptr;
    platform::View *m_schoolIcon = nullptr;
    platform::Label *m_chooseSchoolLabel = nullptr;
    platform::TextField *m_accountField = nullptr;
    platform::TextField *m_passWordField = nullptr;
    platform::View *m_line3 = nullptr;
    double m_gapShare = 1;
    platform::Button *m_userInstructionsBtn = nullptr;
    platform::LinkLabel *m_userInstructionsLabel = nullptr;
    platform::Button *m_loginBtn = nullptr;
    platform::Button *m_forgetPwdBtn = nullptr;
    platform::Label *m_thirdLoginLabel = nullptr;
    platform::View *m_leftlineView = nullptr;
    platform::View *m_rightlineView = nullptr;
    platform::Button *m_wechatLoginBtn = nullptr;
    platform::Command *m_loginButtonCommand = nullptr;
    QString m_siteCode;
    LoginViewModel *m_loginViewModel = nullptr;
    QPointer<AlertView> m_alertView;
    bool m_isPatriarch = false;
    QString m_message;
    WechatSignIn m_wechatSignIn;
};
