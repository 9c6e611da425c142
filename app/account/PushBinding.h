#pragma once

#include "app/portal/ResponseBlock.h"

#include <QObject>
#include <QString>
#include <functional>

// The binding of this installation's push client id to the signed-in user on the portal, which
// makes the gateway send that user's pushes here. Every binding goes through it, so that the
// device is bound to nobody but the signed-in user:
// - a binding needs a user id: binding the id to the empty user would bind it to nobody we know;
// - a sign-out (the login flag going from YES to NO) unbinds the user who signed out;
// - a binding that answers once its user is no longer the signed-in one (the portal held it
//   across a sign-out) is undone the same way, and whoever is signed in by then is bound again.
// It follows the login flag from its first use on; the launch makes it.
class PushBinding : public QObject
{
    Q_OBJECT
public:
    static PushBinding *sharedInstance();

    // Binds the stored client id to the signed-in user's id; `answered` gets the portal's reply.
    // Without a client id or a user id nothing is sent and `answered` is not called (the missing
    // user id says so in the log).
    void bind(ResponseBlock answered);

private:
    PushBinding();
    void loginFlagSet(bool isLogin);
    void bindingAnswered(const QString &clientId, const QString &userId);
    void unbind(const QString &clientId, const QString &userId, std::function<void()> then = {});

    bool m_signedIn = false;
};
