#include "app/web/PageLayoutView.h"

#include "platform/ui/Screen.h"

#include <QPointer>

PageLayoutView::PageLayoutView(const QRectF &frame, Placement placement)
    : View(frame)
    , m_placement(std::move(placement))
{
}

PageLayoutView *PageLayoutView::forScreen(QObject *screen, Placement placement)
{
    QPointer<QObject> alive(screen);
    return new PageLayoutView(platform::Screen::mainScreen().bounds(),
                              [alive, placement = std::move(placement)](const QRectF &bounds) {
                                  if (alive)
                                      placement(bounds);
                              });
}

void PageLayoutView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_placement)
        m_placement(bounds());
}
