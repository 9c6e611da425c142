// The demonstration program knows the empty demo screen by its class name.
#include "app/ui/UIViewControllerBarItem.h"
#include "tools/demo/DemoViewController.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    registerViewControllerClass(DemoViewController::staticMetaObject);
    return true;
}();

} // namespace
