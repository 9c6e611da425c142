#pragma once

#include "platform/ui/AlertView.h"

// An alert that never closes: a button tap reaches the delegate, and the alert stays.
class KVAlertView : public platform::AlertView
{
    Q_OBJECT
public:
    using platform::AlertView::AlertView;

    void dismissWithClickedButtonIndex(int buttonIndex, bool animated) override;
};
