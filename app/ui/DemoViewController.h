#pragma once

#include "platform/ui/ViewController.h"

// An empty screen. Nothing in the program makes it; it stands among the program's screen classes
// (allVCName() lists it).
class DemoViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit DemoViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
};
