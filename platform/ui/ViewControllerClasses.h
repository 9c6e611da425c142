#pragma once

#include <QString>
#include <functional>

namespace platform {

class ViewController;

// Screens that can be made by their class name, each with its plain initialiser. A class
// registers itself once (usually from a static initialiser next to its code).
class ViewControllerClasses
{
public:
    using Factory = std::function<ViewController *()>;

    // Answers true, so that it can initialise a static.
    static bool add(const QString &className, Factory factory);
    // A new screen of the class, owned by the caller; null when no class has the name.
    static ViewController *make(const QString &className);
};

} // namespace platform
