/*
 * Drives WeChat authorisation for a sign-in screen. sendRequest makes a random state, records it
 * in m_pending and asks the WeChat client. handleReply accepts only a reply whose state it can
 * remove from that set, then puts the code into the view model and runs its WeChat login command.
 * The command's next value goes to `unbound`; errors are toasted.
 */
#include "app/account/WechatSignIn.h"

#include "app/ui/ProgressHUDMessage.h"
#include "app/ui/QXToast.h"
#include "app/account/LoginViewModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/sharing/WeChatClient.h"

#include <QRandomGenerator>

void WechatSignIn::sendRequest()
{
    // The state is "signin-" plus 16 zero-padded lowercase hex digits of a 64-bit random value;
    // for example, 255 gives "signin-00000000000000ff".
    const QString state =
        QStringLiteral("signin-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    m_pending.insert(state);
    sendRequest(state);
}

void WechatSignIn::sendRequest(const QString &state)
{
    platform::WeChatClient::sendAuthRequest({QStringLiteral("snsapi_userinfo"), state}, [](bool sent) {
        if (!sent)
            QXToast::toast(noMessengerText());
    });
}

void WechatSignIn::handleReply(const platform::Notification &notification, LoginViewModel *viewModel,
                               const QVariant &road, QObject *context,
                               const std::function<void(const QVariant &params)> &unbound)
{
    if (!platform::isDictionary(notification.object)) {
        platform::log(QStringLiteral("WechatSignIn: a WeChat reply without a dictionary was ignored"));
        return;
    }
    const QVariantMap reply = notification.object.toMap();
    // remove succeeds only for a pending state, so each state is used once. A pending reply is
    // used up even when it carries no code.
    if (!m_pending.remove(reply.value(QStringLiteral("state")).toString()))
        return;
    const QString code = reply.value(QStringLiteral("code")).toString();
    if (code.isEmpty()) {
        showError(QStringLiteral("授权失败"));
        return;
    }
    viewModel->setAuthCode(code);
    viewModel->wechatLoginCommand()->execute(road).subscribe(
        context, unbound,
        [](const platform::Error &error) {
            // Errors of the not-enabled kind are not shown; every other error is shown as its
            // "msg" text.
            if (!platform::Command::isNotEnabledError(error))
                showError(LoginViewModel::messageOf(error));
        });
}
