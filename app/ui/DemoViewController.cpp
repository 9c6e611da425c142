/*
 * The empty screen; loading runs only the base screen's setup.
 */
#include "app/ui/DemoViewController.h"

DemoViewController::DemoViewController(QObject *parent)
    : ViewController(parent)
{
}

void DemoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
}
