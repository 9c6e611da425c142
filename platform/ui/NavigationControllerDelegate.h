#pragma once

namespace platform {

class NavigationController;
class ViewController;

// Told about each controller a navigation controller is about to show (pushed, popped back
// to, or its first controller when it appears) and has shown.
class NavigationControllerDelegate
{
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController *navigationController,
                                        ViewController *viewController, bool animated)
    {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
    virtual void didShowViewController(NavigationController *navigationController,
                                       ViewController *viewController, bool animated)
    {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
};

} // namespace platform
