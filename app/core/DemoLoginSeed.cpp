// A stored login for demonstrations against the local portal: scripts/run passes
// ZANQ_DEMO_LOGIN="<site code> <login token>", and when no login token is stored yet the program
// starts as a phone that signed in before, so the launch signs in silently with that token.
#include "app/core/LoginModel.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>

namespace {

void seedDemoLogin()
{
    const QString seed = qEnvironmentVariable("ZANQ_DEMO_LOGIN");
    if (seed.isEmpty())
        return;
    const QStringList parts = seed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        platform::log(QStringLiteral("ZANQ_DEMO_LOGIN: expected \"<site code> <login token>\"; ignored"));
        return;
    }
    LoginModel *login = LoginModel::sharedInstance();
    if (!login->login_token().isNull())
        return;
    login->setSiteCode(parts[0]);
    login->setIsLocal(false);
    login->setLogin_token(parts[1]);
    login->setIsLogin(true);
    platform::log(QStringLiteral("demo login stored for the school %1").arg(parts[0]));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(seedDemoLogin)
