#pragma once

#include "app/session/LoginModel.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "tools/portal-sim/PortalSimulator.h"

// A local portal that lives as long as the screen's window, with the program pointed at it.
inline portalsim::PortalSimulator *localPortal(platform::Window *window)
{
    auto *portal = new portalsim::PortalSimulator(window);
    const quint16 port = portal->start();
    const QVariantMap values = portalsim::PortalSimulator::configuration(port);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        platform::Configuration::instance().setValue(it.key(), it.value());
    return portal;
}

// The web home as the window's root, signed in and opening the portal's demo school page.
inline PHomeViewController *signedInWebHome(platform::Window *window, const portalsim::PortalSimulator *portal)
{
    platform::UserDefaults::standard()->setObject(portal->baseUrl() + QStringLiteral("site/index.html?site=")
                                                      + portalsim::PortalSimulator::demoSiteCode(),
                                                  QStringLiteral("redirect_url"));
    LoginModel::sharedInstance()->setLogin_token(QStringLiteral("screen-token"));
    LoginModel::sharedInstance()->setIsLogin(true);
    auto *home = new PHomeViewController(window);
    window->setRootViewController(home);
    return home;
}
