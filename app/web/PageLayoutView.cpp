/*
 * Builds a page screen's root view at the main screen's size, whose layout passes reach the
 * placement only while the given screen object still exists.
 */
#include "app/web/PageLayoutView.h"

#include "platform/ui/Screen.h"

#include <QPointer>

PageLayoutView *PageLayoutView::forScreen(QObject *screen, Placement placement)
{
    QPointer<QObject> alive(screen);
    return new PageLayoutView(platform::Screen::mainScreen().bounds(),
                              [alive, placement = std::move(placement)](const QRectF &bounds) {
                                  if (alive)
                                      placement(bounds);
                              });
}
