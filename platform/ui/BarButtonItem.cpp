/*
 * Holds a bar item's look and emits changed() after a title, image, custom view or text-attribute
 * change, so a bar can redraw it. trigger() runs the action before the triggered() signal.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace platform {

BarButtonItem::BarButtonItem(QObject *parent)
    : QObject(parent)
{
}

BarButtonItem::BarButtonItem(View *customView, QObject *parent)
    : QObject(parent)
{
    setCustomView(customView);
}

BarButtonItem::BarButtonItem(const QString &title, Style style, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_style(style)
{
}

BarButtonItem::~BarButtonItem()
{
    // A custom view that is not shown in a bar is still the item's.
    if (m_customView && !m_customView->superview())
        delete m_customView;
}

void BarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QImage &image)
{
    m_image = image;
    emit changed();
}

void BarButtonItem::setCustomView(View *view)
{
    if (m_customView == view)
        return;
    // The old view is deleted only while no bar holds it as a subview. A view that is being shown
    // is left to its superview.
    if (m_customView && !m_customView->superview())
        delete m_customView;
    m_customView = view;
    emit changed();
}

TextAttributes BarButtonItem::titleTextAttributes(State state) const
{
    return state == Highlighted ? m_highlightedAttributes : m_normalAttributes;
}

void BarButtonItem::setTitleTextAttributes(const TextAttributes &attributes, State state)
{
    (state == Highlighted ? m_highlightedAttributes : m_normalAttributes) = attributes;
    emit changed();
}

void BarButtonItem::trigger()
{
    if (!m_enabled)
        return;
    // The action may delete this item. The guard then skips the signal rather than emitting from a
    // destroyed object.
    QPointer<BarButtonItem> self(this);
    if (m_action)
        m_action();
    if (self)
        emit triggered();
}

} // namespace platform
