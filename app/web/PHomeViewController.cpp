#include "app/web/PHomeViewController.h"

PHomeViewController::PHomeViewController(QObject *parent)
    : platform::ViewController(parent)
{
}
