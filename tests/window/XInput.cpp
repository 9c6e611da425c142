#include "window/XInput.h"

#include "window/KeyboardMap.h"

#include <QProcess>
#include <cstdio>

namespace windowtest {

namespace {
constexpr int kToolTimeoutMs = 30000;
QString number(int value) { return QString::number(value); }
}

bool XInput::run(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "xdotool %s failed: %s\n", qPrintable(arguments.join(' ')),
                     tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool XInput::focusWindow(WId window) { return run({QStringLiteral("windowfocus"), QString::number(window)}); }

// No --sync on the move: xdotool waits forever when the pointer is already there. The server
// keeps the order of the events anyway.
bool XInput::click(const QPoint &global)
{
    return run({QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Every character is pressed as the key the map holds for it (see KeyboardMap): xdotool's own
// typing binds, presses and unbinds a scratch key per character the map lacks, which loses them.
bool XInput::type(const QString &text)
{
    const std::optional<QStringList> keys = KeyboardMap::keysFor(text);
    return keys && run(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + *keys);
}

bool XInput::key(const QString &keysym) { return run({QStringLiteral("key"), keysym}); }

bool XInput::scrollDown(const QPoint &global, int notches)
{
    return run({QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"),
                QStringLiteral("--repeat"), number(notches), QStringLiteral("5")});
}

} // namespace windowtest
