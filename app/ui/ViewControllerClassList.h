#pragma once

#include <QStringList>

// The names of the program's view-controller classes: every class defined in a header of app/
// whose name contains "ViewController", in the order of the headers' paths. The build writes its
// definition from the headers (app/ViewControllerClassList.cmake), so a new screen class is
// listed without being enrolled anywhere.
QStringList viewControllerClassList();
