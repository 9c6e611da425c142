#pragma once

#include "platform/ui/ViewController.h"

// The web home: the school site's pages in a full-screen web view.
class PHomeViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit PHomeViewController(QObject *parent = nullptr);
};
