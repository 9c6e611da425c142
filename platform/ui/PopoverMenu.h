#pragma once

#include "platform/ui/View.h"

#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QPointer>
#include <functional>

namespace platform {

class Button;

// An item of a pop-over menu: a title, an optional image and what choosing it runs.
struct PopoverMenuItem
{
    QString title;
    QImage image;
    std::function<void()> handler;
};

// A menu of items that pops up in the window below an anchor view (or at a point), with a
// small arrow towards it. The items and the arrow take the menu colour, and a soft shadow
// sets the menu apart from a page of the same colour. It covers the window with a clear
// backdrop: a touch outside the menu dismisses it when dismissOnTouchOutside is set. Choosing
// an item runs its handler (after dismissing the menu when dismissOnSelected is set).
class PopoverMenu : public View
{
    Q_OBJECT
public:
    PopoverMenu(const QList<PopoverMenuItem> &items, double width, View *anchor);
    PopoverMenu(const QList<PopoverMenuItem> &items, double width, const QPointF &windowPoint);

    void setMenuColor(const QColor &color);
    void setSeparatorColor(const QColor &color) { m_separatorColor = color; }
    void setMaxVisibleRows(int rows) { m_maxRows = qMax(1, rows); }
    void setOffset(double offset) { m_offset = offset; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    void setTextFont(const QFont &font) { m_font = font; }
    void setRowHeight(double height) { m_rowHeight = qMax(1.0, height); }
    void setDismissOnSelected(bool dismiss) { m_dismissOnSelected = dismiss; }
    void setDismissOnTouchOutside(bool dismiss) { m_dismissOnTouchOutside = dismiss; }

    // Shows the menu in the anchor's window (the key window for a point).
    void show();
    void dismiss();
    bool isShowing() const { return m_showing; }
    int itemCount() const { return m_items.size(); }
    // A user's choice of an item.
    void selectItem(int index);
    Button *buttonAtIndex(int index) const { return m_buttons.value(index); }
    QRectF menuFrame() const;
    // The arrow's triangle, pointing at the anchor (empty until the menu is laid out).
    QPolygonF arrow() const { return m_arrow; }

    void layoutSubviews() override;
    void touchesEnded(const QPointF &point) override;
    bool handlesTouches() const override { return true; }

signals:
    void itemSelected(int index);
    void dismissed();

protected:
    void drawContent(QPainter &painter) override;

private:
    void build();

    QList<PopoverMenuItem> m_items;
    double m_width;
    QPointer<View> m_anchor;
    QPointF m_point;
    View *m_menu;
    QList<Button *> m_buttons;
    QList<View *> m_lines;
    QPolygonF m_arrow;
    QColor m_menuColor = Qt::white;
    QColor m_separatorColor = QColor(230, 230, 230);
    QColor m_textColor = Qt::black;
    QFont m_font;
    int m_maxRows = 5;
    double m_offset = 0;
    double m_rowHeight = 44;
    bool m_dismissOnSelected = true;
    bool m_dismissOnTouchOutside = true;
    bool m_showing = false;
};

} // namespace platform
