/*
 * Steps the sign-in screens share: binding fields and button to the view model, checks that show
 * an error and answer false, and the progress overlay. showFailure hides the overlay that
 * showProgress put up, so the two pair over one sign-in.
 */
#include "app/signin/SignInForm.h"

#include "app/ui/ProgressHUDMessage.h"
#include "app/account/LoginViewModel.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace SignInForm {

namespace {

constexpr double kErrorDelay = 0.5;

} // namespace

void bindFields(LoginViewModel *model, platform::TextField *account, platform::TextField *password)
{
    // Every edit pushes the field's whole text into the named model property.
    platform::bindProperty(platform::textSignal(account, &platform::TextField::editingChanged), model, "userCode");
    platform::bindProperty(platform::textSignal(password, &platform::TextField::editingChanged), model,
                           "userPassword");
}

platform::Command *bindLoginButton(platform::Button *button, platform::ViewController *screen,
                                   std::function<void()> login)
{
    // The command takes the screen as parent, so it lives as long as the screen does. It ignores
    // its input value and answers an empty signal right after calling `login`.
    auto *command = new platform::Command(
        [login = std::move(login)](const QVariant &) {
            login();
            return platform::Signal::empty();
        },
        screen);
    platform::bindCommand(button, &platform::Control::tapped, command);
    return command;
}

bool isReachable()
{
    if (platform::Reachability::shared()->status() != platform::Reachability::NotReachable)
        return true;
    showError(QStringLiteral("没有网络连接..."));
    return false;
}

bool hasConsent(const platform::Button *consent)
{
    if (consent->isSelected())
        return true;
    showError(QStringLiteral("请勾选已阅读同意《用户协议》和《隐私政策》"));
    return false;
}

// The checks stop at the first gap, so only one message shows. An empty account hides any password
// or consent problem.
bool isFilledIn(const QString &account, const QString &password, const platform::Button *consent)
{
    if (account.isEmpty()) {
        showError(QStringLiteral("请输入您的账号"));
        return false;
    }
    if (password.isEmpty()) {
        showError(QStringLiteral("请输入您的密码"));
        return false;
    }
    return hasConsent(consent);
}

void showProgress(platform::ViewController *screen)
{
    platform::ProgressOverlay *overlay = platform::ProgressOverlay::showOn(screen->view(), true);
    overlay->setRemoveFromSuperviewOnHide(true);
    overlay->setLabelText(QStringLiteral("登录中"));
}

void hideProgress(platform::ViewController *screen)
{
    platform::ProgressOverlay::hideFor(screen->view(), true);
}

void showFailure(platform::ViewController *screen, const platform::Error &error)
{
    // Returning here also skips hideProgress, so an overlay already on the screen stays.
    if (platform::Command::isNotEnabledError(error))
        return;
    // The text is taken now, so the delayed block holds only the screen pointer and a copy of the
    // message.
    const QString text = LoginViewModel::messageOf(error);
    // The work is dropped with the screen.
    platform::MainQueue::after(kErrorDelay, screen, [screen, text] {
        hideProgress(screen);
        showError(text, screen->view());
    });
}

} // namespace SignInForm
