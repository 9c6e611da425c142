/*
 * Drives the window manager and queries the X server through command-line tools. Each method runs
 * one tool through run, which waits up to thirty seconds. If the tool times out, crashes or exits
 * non-zero, run prints the command and its error output to stderr and returns nothing. Otherwise
 * run returns the tool's standard output as text. The query methods parse that text. activeWindow
 * reads a decimal id, while isViewable and geometry scan xwininfo's report. property returns
 * xprop's trimmed line, which frameGeometry and clientWindowsOf parse further. Each call starts a
 * fresh process, and nothing is kept between calls.
 */
#include "window/XDesktop.h"

#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

namespace windowtest {

namespace {
constexpr int kToolTimeoutMs = 30000;
QString id(WId window) { return QString::number(window); }
}

std::optional<QString> XDesktop::run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(tool), qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool XDesktop::minimise(WId window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), id(window)}).has_value();
}

bool XDesktop::doubleClick(const QPoint &global)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                           QStringLiteral("1")})
        .has_value();
}

std::optional<WId> XDesktop::activeWindow()
{
    const std::optional<QString> out = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    bool ok = false;
    // A failed run or non-numeric output leaves ok false, which gives nullopt. Trimming removes
    // the trailing newline first.
    const WId window = out ? out->trimmed().toULongLong(&ok) : 0;
    return ok ? std::optional<WId>(window) : std::nullopt;
}

std::optional<bool> XDesktop::isViewable(WId window)
{
    const std::optional<QString> out = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
    if (!out)
        return std::nullopt;
    return out->contains(QStringLiteral("Map State: IsViewable"));
}

std::optional<QRect> XDesktop::geometry(WId window)
{
    const std::optional<QString> out = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
    if (!out)
        return std::nullopt;
    // Pulls the integer after "label:", so "Width:    640" gives 640. A label that is absent gives
    // 0, because the empty capture converts to 0.
    auto number = [&](const char *label) {
        const QRegularExpression line(QStringLiteral("%1:\\s+(-?\\d+)").arg(QString::fromLatin1(label)));
        return line.match(*out).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

std::optional<QRect> XDesktop::frameGeometry(WId window)
{
    const std::optional<QRect> client = geometry(window);
    // The extents come as left, right, top, bottom, but QMargins takes left, top, right, bottom,
    // hence captures 1, 3, 2, 4. For example, "= 1, 1, 22, 4" around a 640x480 client at (100,100)
    // gives a frame at (99,78) of size 642x506.
    static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch match = extents.match(property(window, QStringLiteral("_NET_FRAME_EXTENTS")));
    if (!client || !match.hasMatch())
        return std::nullopt;
    return client->marginsAdded(QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                                         match.captured(4).toInt()));
}

QList<WId> XDesktop::clientWindowsOf(qint64 pid)
{
    static const QRegularExpression windowId(QStringLiteral("0x[0-9a-fA-F]+"));
    QList<WId> windows;
    const std::optional<QString> clients = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    if (!clients)
        return windows;
    for (const QRegularExpressionMatch &match : windowId.globalMatch(*clients)) {
        // Client ids are listed in hex. Each one costs a further xprop run for its process id, and
        // the match on "= pid" at the end of the line must be exact.
        const WId window = match.captured().toULongLong(nullptr, 16);
        if (property(window, QStringLiteral("_NET_WM_PID")).endsWith(QStringLiteral("= ") + QString::number(pid)))
            windows.append(window);
    }
    return windows;
}

QString XDesktop::property(WId window, const QString &name)
{
    const std::optional<QString> out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id(window), name});
    // A failed run, or output containing "not found", both count as unset.
    return out && !out->contains(QStringLiteral("not found")) ? out->trimmed() : QString();
}

} // namespace windowtest
