#include "app/firstrun/UserGuideViewController.h"

#include "platform/foundation/UserDefaults.h"

UserGuideViewController::UserGuideViewController(QObject *parent)
    : platform::ViewController(parent)
{
}

bool UserGuideViewController::shouldShowWelcomeViewController()
{
    return !platform::UserDefaults::standard()->boolForKey(QStringLiteral("launched"));
}
