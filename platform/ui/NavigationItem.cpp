/*
 * Holds what a controller shows in the bar and emits changed from every setter and whenever an
 * adopted bar button item changes, so the bar can rebuild. A title view still in a view hierarchy
 * is left to it; one without a superview is deleted when replaced or when the item is destroyed.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace platform {

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{
}

NavigationItem::~NavigationItem()
{
    if (m_titleView && !m_titleView->superview())
        delete m_titleView;
}

void NavigationItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(View *view)
{
    if (m_titleView == view)
        return;
    if (m_titleView && !m_titleView->superview())
        delete m_titleView;
    m_titleView = view;
    emit changed();
}

void NavigationItem::adopt(BarButtonItem *item)
{
    if (item && !item->parent())
        item->setParent(this);
    // UniqueConnection keeps an item set twice from relaying changed twice.
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    adopt(item);
    m_left = item;
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    adopt(item);
    m_right = item;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    emit changed();
}

} // namespace platform
