/*
 * Builds the parent account activation screen. At load time it registers a layout with a name
 * field, an identity-card field and a button, and adds the controller class under the same name.
 * loadView finds those controls by object name and wires the button to submit. viewDidLoad then
 * rounds the button and binds the fields to the userName and cartNo properties, so it needs
 * loadView to have found them. submit checks the texts and asks the portal to verify them.
 * verified reads the user id from the reply and pushes the account-setting screen with it.
 */
#include "app/signin/PActivateViewController.h"

#include "app/ui/NSStringUtility.h"
#include "app/ui/ProgressHUDMessage.h"
#include "app/portal/RequestInterface.h"
#include "app/ui/UIViewFrame.h"
#include "app/signin/AccountForm.h"
#include "app/signin/PSetingAccountViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewControllerClasses.h"

namespace {

// Runs once, during static initialization of this file, so the layout and the class exist before
// any screen is created by name.
[[maybe_unused]] const bool kRegistered = [] {
    platform::Nib::registerNib(QStringLiteral("PActivateViewController"), [] {
        return AccountForm::build({{QStringLiteral("userNameTextField"), QStringLiteral("家长姓名"),
                                    QStringLiteral("请输入您的姓名")},
                                   {QStringLiteral("cartNoTextField"), QStringLiteral("证件号码"),
                                    QStringLiteral("请输入您的身份证号码")}},
                                  QStringLiteral("activateBtn"), QStringLiteral("激活"));
    });
    return platform::ViewControllerClasses::add(QStringLiteral("PActivateViewController"),
                                                [] { return new PActivateViewController; });
}();

// The user id of a verification reply: a text, or a number as its text; anything else (a truth
// value included) gives none.
QString verifiedUserId(const QVariant &data)
{
    // A reply that is null, a list or a scalar has no id, and verified then refuses it.
    if (!platform::isDictionary(data))
        return QString();
    const QVariant userId = data.toMap().value(QStringLiteral("user_id"));
    if (userId.typeId() == QMetaType::Bool)
        return QString();
    return platform::scalarText(userId);
}

} // namespace

PActivateViewController::PActivateViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void PActivateViewController::loadView()
{
    // The runtime class name is the key registered above. When no layout is found, the base view
    // is used and all three control pointers stay null.
    platform::View *root = loadFromNIBNamed<platform::View>(QString::fromLatin1(metaObject()->className()));
    if (!root) {
        BaseViewController::loadView();
        return;
    }
    m_userNameTextField = root->findChild<platform::TextField *>(QStringLiteral("userNameTextField"));
    m_cartNoTextField = root->findChild<platform::TextField *>(QStringLiteral("cartNoTextField"));
    m_activateBtn = root->findChild<platform::Button *>(QStringLiteral("activateBtn"));
    // The layout's connection of the button.
    m_activateBtn->addAction([this] { submit(); });
    // The view is installed only after the button is wired, so it never appears without its
    // action.
    setView(root);
}

void PActivateViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("账号启用设置"));
    // Rounding comes before binding. Both need the controls that loadView found.
    confirgSubView();
    bindEvent();
}

void PActivateViewController::confirgSubView()
{
    // The button's corners follow its laid-out height.
    view()->layoutIfNeeded();
    // Example: a button laid out 44 high gets corners of radius 11.
    m_activateBtn->setCornerRadius(height(m_activateBtn) / 4);
    m_activateBtn->setClipsToBounds(true);
}

void PActivateViewController::bindEvent()
{
    // Each field is paired with the property of the same name that the header declares.
    AccountForm::bindFields(this, {{m_userNameTextField, "userName"}, {m_cartNoTextField, "cartNo"}}, m_activateBtn);
}

void PActivateViewController::submit()
{
    // Editing ends in both fields before any message or request.
    m_userNameTextField->resignFirstResponder();
    m_cartNoTextField->resignFirstResponder();
    // The number is checked before the name, so with both empty only the number message shows.
    // Trimming serves only this emptiness test: a text of spaces counts as empty.
    if (trim(m_cartNo).isEmpty()) {
        showError(QStringLiteral("请输入您的证件号码"));
        return;
    }
    if (trim(m_userName).isEmpty()) {
        showError(QStringLiteral("请输入姓名"));
        return;
    }
    // The number is checked as typed: surrounding spaces make it invalid.
    if (!isIdentityCard(m_cartNo)) {
        showError(QStringLiteral("请输入正确证件号码"));
        return;
    }
    // This progress message stays up until verified hides it.
    showMessage(QStringLiteral("登录中"), view());
    // The guarded pointer becomes null if the controller is destroyed before the reply comes, and
    // the check in the callback then drops the reply.
    QPointer<PActivateViewController> self(this);
    RequestInterface::verifyPatriarchAccountWithUserName(
        m_userName, m_cartNo, [self](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
            if (self)
                self->verified(status, data, error ? error->errorDescription() : QString());
        });
}

void PActivateViewController::verified(qint32 status, const QVariant &data, const QString &errorText)
{
    hideHUDForView(view());
    // A missing error object and an empty description both fall back to the generic text.
    if (status != 200) {
        showError(errorText.isEmpty() ? QStringLiteral("请求错误") : errorText);
        return;
    }
    // The account to set up is named by this id alone: a reply that names none (no key, null, an
    // empty text, any other value) activates nothing.
    const QString userId = verifiedUserId(data);
    // Trimming refuses an id made only of spaces. Example: a reply whose user_id is the number
    // 1024 gives the id "1024" and passes this check.
    if (userId.trimmed().isEmpty()) {
        platform::log(QStringLiteral("PActivateViewController: a verification reply without a \"user_id\" was refused"));
        showError(QStringLiteral("请求错误"));
        return;
    }
    // Without a navigation controller there is nowhere to push the new screen, so it is deleted
    // here.
    auto *setting = new PSetingAccountViewController;
    setting->setUserId(userId);
    if (navigationController())
        navigationController()->pushViewController(setting, true);
    else
        delete setting;
    showSuccess(QStringLiteral("激活成功"));
}
