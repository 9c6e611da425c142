// A stored login for demonstrations against the local portal: scripts/run passes
// ZANQ_DEMO_LOGIN="<site code> <login token> [<home page address>]", and when no login token is
// stored yet the program starts as a phone that signed in before, so the launch signs in silently
// with that token and the web home shows the home page that the earlier sign-in stored.
#include "app/session/LoginModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>

namespace {

void seedDemoLogin()
{
    const QString seed = qEnvironmentVariable("ZANQ_DEMO_LOGIN");
    if (seed.isEmpty())
        return;
    const QStringList parts = seed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2 && parts.size() != 3) {
        platform::log(QStringLiteral("ZANQ_DEMO_LOGIN: expected \"<site code> <login token> [<home page>]\"; ignored"));
        return;
    }
    LoginModel *login = LoginModel::sharedInstance();
    if (!login->login_token().isNull())
        return;
    login->setSiteCode(parts[0]);
    login->setIsLocal(false);
    login->setLogin_token(parts[1]);
    if (parts.size() == 3)
        platform::UserDefaults::standard()->setObject(parts[2], QStringLiteral("redirect_url"));
    login->setIsLogin(true);
    platform::log(QStringLiteral("demo login stored for the school %1").arg(parts[0]));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(seedDemoLogin)
