#pragma once

#include "platform/foundation/Configuration.h"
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
