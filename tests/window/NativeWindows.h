#pragma once

#include <QList>
#include <QObject>
#include <qwindowdefs.h>

namespace windowtest {

// The native top-level windows (X11 window ids) the program makes, in order, as Qt hands their
// ids to the widgets: installed as an event filter on the application, it sees every window's
// id change, so a window that is destroyed and made anew shows up as a second id.
class NativeWindows : public QObject
{
    Q_OBJECT
public:
    QList<WId> made() const { return m_made; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<WId> m_made;
};

} // namespace windowtest
