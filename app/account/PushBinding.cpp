/*
 * Keeps the portal's push binding in step with the login flag, as one shared object. bind sends
 * the client id with the signed-in user's id. The reply goes to bindingAnswered, which compares
 * that user with whoever is signed in now. loginFlagSet watches the isLogin property and, on a
 * change from signed in to signed out, calls unbind for the user who left. m_signedIn holds the
 * previous flag value so that this transition can be seen.
 */
#include "app/account/PushBinding.h"

#include "app/portal/RequestInterface.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

#include <QPointer>

namespace {

// The id of the last login reply's user, else the null text.
QString knownUserId()
{
    const std::shared_ptr<UserModel> user = LoginModel::sharedInstance()->userModel();
    // An id made only of white space counts as none; otherwise the id is returned untrimmed.
    return user && !user->user_id.trimmed().isEmpty() ? user->user_id : QString();
}

// The id of the user the login flag says is signed in, else the null text.
QString signedInUserId()
{
    return LoginModel::sharedInstance()->isLogin() ? knownUserId() : QString();
}

} // namespace

PushBinding *PushBinding::sharedInstance()
{
    // The first call creates the object, and its constructor starts observing the login flag from
    // then on.
    return platform::sharedInstance<PushBinding>([]() { return new PushBinding; });
}

PushBinding::PushBinding()
{
    platform::observe(LoginModel::sharedInstance(), QStringLiteral("isLogin"), this,
                      [this](const QVariant &value) { loginFlagSet(value.toBool()); });
}

void PushBinding::bind(ResponseBlock answered)
{
    const QString clientId = LoginModel::sharedInstance()->c_id();
    if (clientId.isEmpty())
        return;
    const QString userId = signedInUserId();
    if (userId.isEmpty()) {
        platform::log(QStringLiteral("push binding: no signed-in user with an id; the client id is bound to nobody"));
        return;
    }
    QPointer<PushBinding> self(this);
    RequestInterface::bindGeTuiWithC_id(
        clientId, userId, QStringLiteral("1"),
        [self, clientId, userId, answered = std::move(answered)](qint32 status, const QVariant &data,
                                                                 std::shared_ptr<ResponseErrorInfo> error) {
            // Only a confirmed binding is checked; the caller's callback runs whatever the status,
            // even when this object is gone.
            if (self && status == 200)
                self->bindingAnswered(clientId, userId);
            if (answered)
                answered(status, data, error);
        });
}

void PushBinding::bindingAnswered(const QString &clientId, const QString &userId)
{
    const QString current = signedInUserId();
    // Example: user A's binding is sent, A signs out, and B signs in before the reply. Then
    // current is B, A's binding is unbound, and B is bound again with a bind({}) that reports to
    // nobody.
    if (current == userId)
        return;
    platform::log(QStringLiteral("push binding: answered after its user signed out; undone"));
    QPointer<PushBinding> self(this);
    unbind(clientId, userId, [self, current] {
        // The undone binding may have replaced the one of whoever signed in meanwhile.
        if (self && !current.isEmpty() && signedInUserId() == current)
            self->bind({});
    });
}

void PushBinding::loginFlagSet(bool isLogin)
{
    // m_signedIn starts false, so a first flag value of NO does nothing. Only a YES followed by a
    // NO unbinds.
    const bool signedOut = m_signedIn && !isLogin;
    m_signedIn = isLogin;
    if (!signedOut)
        return;
    const QString clientId = LoginModel::sharedInstance()->c_id();
    if (clientId.isEmpty())
        return;
    // knownUserId rather than signedInUserId: the flag is already NO here, but the last reply's
    // user is still known.
    const QString userId = knownUserId();
    if (userId.isEmpty()) {
        platform::log(QStringLiteral("push binding: signed out without a known user id; nothing to unbind"));
        return;
    }
    unbind(clientId, userId);
}

void PushBinding::unbind(const QString &clientId, const QString &userId, std::function<void()> then)
{
    RequestInterface::unbindGeTuiWithC_id(
        clientId, userId, [then = std::move(then)](qint32 status, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
            // `then` runs whether or not the portal confirmed, so a rebind is not blocked by a
            // failed unbind.
            if (status != 200)
                platform::log(QStringLiteral("push binding: the portal did not confirm an unbinding (status %1)").arg(status));
            if (then)
                then();
        });
}
