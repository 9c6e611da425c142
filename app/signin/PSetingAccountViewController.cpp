/*
 * Builds the account-setting screen shown after activation. At load time it registers a layout
 * with account, password and confirmation fields (the last two flagged true) and a button.
 * loadView finds the controls and wires the button to confirm; viewDidLoad rounds the button and
 * binds the fields. confirm checks the field texts and sends the account and password for
 * m_userId, so setUserId must be called before the button is used. stored hides the progress
 * message and, on success, returns the navigation stack to its root.
 */
#include "app/signin/PSetingAccountViewController.h"

#include "app/ui/NSStringUtility.h"
#include "app/ui/ProgressHUDMessage.h"
#include "app/portal/RequestInterface.h"
#include "app/ui/UIViewFrame.h"
#include "app/signin/AccountForm.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextField.h"

#include <QJsonDocument>

namespace {

// Counted in UTF-16 units of the trimmed password. Example: "  abc12 " trims to five units and is
// refused.
constexpr int kMinimumPasswordLength = 6;

[[maybe_unused]] const bool kRegistered = [] {
    platform::Nib::registerNib(QStringLiteral("PSetingAccountViewController"), [] {
        return AccountForm::build(
            {{QStringLiteral("accountTextField"), QStringLiteral("账号"), QStringLiteral("请设置登录账号")},
             {QStringLiteral("passwordTextField"), QStringLiteral("密码"), QStringLiteral("请输入不小于6位的密码"), true},
             {QStringLiteral("confirmPasswordTextField"), QStringLiteral("确认密码"), QStringLiteral("请再次输入密码"),
              true}},
            QStringLiteral("setingBtn"), QStringLiteral("确定"));
    });
    // Only the layout is registered here. No controller class is added by name; the activation
    // screen creates this controller directly.
    return true;
}();

} // namespace

PSetingAccountViewController::PSetingAccountViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void PSetingAccountViewController::loadView()
{
    // Same lookup as the activation screen: with no registered layout the base view is used and
    // the control pointers stay null.
    platform::View *root = loadFromNIBNamed<platform::View>(QString::fromLatin1(metaObject()->className()));
    if (!root) {
        BaseViewController::loadView();
        return;
    }
    m_accountTextField = root->findChild<platform::TextField *>(QStringLiteral("accountTextField"));
    m_passwordTextField = root->findChild<platform::TextField *>(QStringLiteral("passwordTextField"));
    m_confirmPasswordTextField = root->findChild<platform::TextField *>(QStringLiteral("confirmPasswordTextField"));
    m_setingBtn = root->findChild<platform::Button *>(QStringLiteral("setingBtn"));
    // The layout's connection of the button.
    m_setingBtn->addAction([this] { confirm(); });
    setView(root);
}

void PSetingAccountViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("验证成功"));
    // The button's height as the layout gives it, before any layout pass.
    m_setingBtn->setCornerRadius(height(m_setingBtn) / 2);
    m_setingBtn->setClipsToBounds(true);
    // Binding pairs each field with the property of the same name that the header declares.
    bindEvent();
}

void PSetingAccountViewController::bindEvent()
{
    AccountForm::bindFields(this,
                            {{m_accountTextField, "account"},
                             {m_passwordTextField, "password"},
                             {m_confirmPasswordTextField, "confirmPassword"}},
                            m_setingBtn);
}

void PSetingAccountViewController::confirm()
{
    // The texts are read from the fields themselves at the moment of the tap, not from the bound
    // properties.
    const QString account = trim(m_accountTextField->text());
    const QString typedPassword = m_passwordTextField->text();
    const QString password = trim(typedPassword);
    const QString confirmation = trim(m_confirmPasswordTextField->text());
    if (account.isEmpty()) {
        showError(QStringLiteral("请输入您的账号"));
        return;
    }
    // A short password is reported before an empty confirmation, and the two are compared only
    // after both pass.
    if (password.size() < kMinimumPasswordLength) {
        showError(QStringLiteral("请输入不小于6位的密码"));
        return;
    }
    if (confirmation.isEmpty()) {
        showError(QStringLiteral("请输入您的确认密码"));
        return;
    }
    // Both sides are trimmed before comparing, so "abcdef " and "abcdef" count as equal.
    if (confirmation != password) {
        showError(QStringLiteral("两次输入的密码不一致"));
        return;
    }
    showMessage(QStringLiteral("登录中"), view());
    // A guarded pointer, so a reply that arrives after the controller is destroyed is dropped.
    QPointer<PSetingAccountViewController> self(this);
    // The checks measure and compare the trimmed texts, but the password is stored as typed: the
    // sign-in screens send it untrimmed, so a space the parent typed must stay part of it.
    RequestInterface::settingAccountWithUserID(
        m_userId, account, typedPassword,
        [self](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
            if (self)
                self->stored(status, data, error ? error->errorDescription() : QString());
        });
}

void PSetingAccountViewController::stored(qint32 status, const QVariant &data, const QString &errorText)
{
    hideHUDForView(view());
    // A non-200 status keeps the screen open, showing the error text or the generic one.
    if (status != 200) {
        showError(errorText.isEmpty() ? QStringLiteral("请求错误") : errorText);
        return;
    }
    platform::log(QStringLiteral("data======%1")
                      .arg(QString::fromUtf8(QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact))));
    showSuccess(QStringLiteral("设置成功"));
    // Returns to the root without animation. Without a navigation controller, only the success
    // message shows.
    if (navigationController())
        navigationController()->popToRootViewController(false);
}
