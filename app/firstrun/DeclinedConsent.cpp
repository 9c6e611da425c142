/*
 * Ends the application with status 0 after a 0.2 s delay on the main queue, through the
 * application's ordinary exit.
 */
#include "app/firstrun/DeclinedConsent.h"

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"

namespace DeclinedConsent {

void endApplication()
{
    constexpr double kExitDelay = 0.2;
    platform::MainQueue::after(kExitDelay, [] { platform::Application::shared()->exit(0); });
}

} // namespace DeclinedConsent
