#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

namespace windowtest {

// Real input through the X server's test extension (xdotool): what a person's mouse and
// keyboard would send. Each call answers once xdotool has handed its events to the server.
class XInput
{
public:
    bool focusWindow(WId window);
    bool click(const QPoint &global);
    bool type(const QString &text);
    // Presses and releases one key, named as X names its keysym ("Tab", "Return").
    bool key(const QString &keysym);
    bool scrollDown(const QPoint &global, int notches);

private:
    static bool run(const QStringList &arguments);
};

} // namespace windowtest
