#pragma once

#include "platform/ui/ViewController.h"

// The first-launch guide, laid over the window until it has been finished or skipped once.
class UserGuideViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit UserGuideViewController(QObject *parent = nullptr);

    // YES while the stored mark "launched" is not set.
    static bool shouldShowWelcomeViewController();
};
