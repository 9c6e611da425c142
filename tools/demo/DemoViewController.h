/*
 * An empty screen whose viewDidLoad only runs the base class's.
 */
#pragma once

#include "platform/ui/ViewController.h"

// An empty screen.
class DemoViewController : public platform::ViewController
{
    Q_OBJECT
public:
    using platform::ViewController::ViewController;

    void viewDidLoad() override { platform::ViewController::viewDidLoad(); }
};
