/*
 * Records each top-level widget's native window id once, in the order Qt assigns them, by watching
 * window-id change events; every event then passes on unfiltered.
 */
#include "window/NativeWindows.h"

#include <QEvent>
#include <QWidget>

namespace windowtest {

bool NativeWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        const WId id = widget->internalWinId();
        if (widget->isWindow() && id && !m_made.contains(id))
            m_made.append(id);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace windowtest
