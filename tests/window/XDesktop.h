#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>
#include <qwindowdefs.h>

namespace windowtest {

// What a person does to a window through the window manager, and what the X server then says
// about the window (xdotool, xwininfo and xprop, which ask the server itself).
class XDesktop
{
public:
    // Asks the window manager to minimise the window; answers once the window is unmapped.
    bool minimise(WId window);
    // A double click of the first button at the point.
    bool doubleClick(const QPoint &global);

    // The window the window manager has made active.
    std::optional<WId> activeWindow();
    // Whether the window and all its ancestors are mapped.
    std::optional<bool> isViewable(WId window);
    // The window's rectangle on the screen, without and with the window manager's frame
    // (_NET_FRAME_EXTENTS).
    std::optional<QRect> geometry(WId window);
    std::optional<QRect> frameGeometry(WId window);
    // The windows the window manager manages (_NET_CLIENT_LIST) that belong to the process
    // (_NET_WM_PID), in the order they were first managed.
    QList<WId> clientWindowsOf(qint64 pid);
    // A property of the window as xprop prints it ("NAME(TYPE) = ..."), empty when not set.
    QString property(WId window, const QString &name);

private:
    static std::optional<QString> run(const QString &tool, const QStringList &arguments);
};

} // namespace windowtest
