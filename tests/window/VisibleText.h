#pragma once

#include <QRegularExpression>
#include <QString>

namespace platform {
class View;
class Window;
}

namespace windowtest {

// The view that shows this text (a label's text, a button's title, an empty field's
// placeholder) and that a click at its centre would reach, or null when none is on screen.
platform::View *reachableViewShowing(platform::Window *window, const QString &text);
platform::View *reachableViewShowing(platform::Window *window, const QRegularExpression &text);

} // namespace windowtest
