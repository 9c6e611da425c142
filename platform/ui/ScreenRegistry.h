#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class Window;

// Named screens that can be rendered to images (scripts/screens writes them as PNG files).
// A screen is registered once, usually by a static initialiser next to the code it shows:
//   static const bool registered = platform::ScreenRegistry::add("alert", [](platform::Window *w) {
//       ...build the screen in w (QObjects it makes take w as parent)...
//   });
class ScreenRegistry
{
public:
    using Builder = std::function<void(Window *window)>;

    // Answers true, so that it can initialise a static; a second screen of a name replaces it.
    static bool add(const QString &name, Builder builder);
    static QStringList names();
    static bool contains(const QString &name);

    // Builds the screen in a new key window of the configured screen size, lets one second of
    // Clock time pass when the clock is manual (animations settle), and renders the window at
    // the screen's scale. A null image for an unknown name.
    static QImage render(const QString &name);
};

} // namespace platform
