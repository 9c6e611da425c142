#pragma once

namespace platform {

class AlertView;

// Told about the buttons of an alert view: the tapped button, then the dismissal.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void willDismissWithButtonIndex(AlertView *alertView, int buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(AlertView *alertView, int buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
};

} // namespace platform
