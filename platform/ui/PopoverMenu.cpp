/*
 * Shows a menu as a view covering a whole window: show() makes one Button per item and a separator
 * between rows inside a scrolling, rounded menu view, then adds itself to the anchor's window or
 * the key window. Each layout pass puts the menu below the anchor's bottom centre (or the point),
 * or above it when it would pass the window's bottom margin, and rebuilds the arrow triangle.
 * drawContent paints the shadow and the arrow behind the menu's own views. Choosing an item or
 * touching outside the menu calls dismiss(), which removes the view and deletes it later.
 */
#include "platform/ui/PopoverMenu.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <QPainter>

namespace platform {

namespace {
constexpr double kArrowHeight = 8;
constexpr double kScreenMargin = 8;
constexpr double kCornerRadius = 6;
constexpr int kShadowRadius = 6;
} // namespace

// The anchor is held by a QPointer: if it is destroyed, layout falls back to m_point, which is (0,
// 0) for this constructor.
PopoverMenu::PopoverMenu(const QList<PopoverMenuItem> &items, double width, View *anchor)
    : m_items(items)
    , m_width(width)
    , m_anchor(anchor)
    , m_menu(new ScrollView)
    , m_font(Font::systemFont(15))
{
    m_menu->setCornerRadius(kCornerRadius);
    m_menu->setClipsToBounds(true);
    addSubview(m_menu);
}

PopoverMenu::PopoverMenu(const QList<PopoverMenuItem> &items, double width, const QPointF &windowPoint)
    : PopoverMenu(items, width, nullptr)
{
    // The tip is this point in the popover's own coordinates, since show() gives the popover the
    // window's bounds as its frame.
    m_point = windowPoint;
}

void PopoverMenu::setMenuColor(const QColor &color) { m_menuColor = color; }

void PopoverMenu::show()
{
    Window *window = m_anchor ? m_anchor->window() : Application::shared()->keyWindow();
    if (!window) {
        log(QStringLiteral("PopoverMenu: no window to show in"));
        return;
    }
    // Building at show time picks up colours and fonts set after construction; build() first
    // deletes any earlier buttons and lines, so a second show() does not double the rows.
    build();
    setFrame(window->bounds());
    window->addSubview(this);
    m_showing = true;
    // Laying out now sets the menu frame and the arrow at once; until then the arrow is empty and
    // drawContent paints nothing.
    layoutIfNeeded();
}

void PopoverMenu::dismiss()
{
    // Makes a second dismiss (a touch outside right after a selection) do nothing: no second
    // removal or dismissed signal.
    if (!m_showing)
        return;
    m_showing = false;
    removeFromSuperview();
    // Emitted before deleteLater, whose deletion waits for the event loop, so receivers can still
    // use the menu.
    emit dismissed();
    deleteLater();
}

void PopoverMenu::selectItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Copied to the stack so the handler can still run if it destroys the menu and its item list;
    // the QPointer then tells whether itemSelected can still be emitted.
    const auto handler = m_items[index].handler;
    QPointer<PopoverMenu> self(this);
    if (m_dismissOnSelected)
        dismiss();
    if (handler)
        handler();
    if (self)
        emit itemSelected(index);
}

void PopoverMenu::build()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    qDeleteAll(m_lines);
    m_lines.clear();
    m_menu->setBackgroundColor(m_menuColor);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new Button;
        // Each item is filled with the menu colour, whatever lies under the menu.
        button->setBackgroundColor(m_menuColor);
        button->setTitle(m_items[i].title);
        button->setTitleColor(m_textColor);
        button->setTitleFont(m_font);
        if (!m_items[i].image.isNull())
            button->setImage(m_items[i].image);
        button->addAction([this, i] { selectItem(i); });
        m_menu->addSubview(button);
        m_buttons.append(button);
        // A line goes above every row but the first: n items give n - 1 separators.
        if (i > 0) {
            auto *line = new View;
            line->setBackgroundColor(m_separatorColor);
            line->setUserInteractionEnabled(false);
            m_menu->addSubview(line);
            m_lines.append(line);
        }
    }
}

QRectF PopoverMenu::menuFrame() const { return m_menu->frame(); }

void PopoverMenu::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF area = bounds();
    QPointF tip = m_point;
    if (m_anchor) {
        const QRectF anchor = m_anchor->convertRectToView(m_anchor->bounds(), this);
        tip = QPointF(anchor.center().x(), anchor.bottom());
    }
    // Example: 8 items, at most 5 rows, 44-point rows give a 220-point menu whose 352-point
    // content scrolls.
    const int rows = qMin(int(m_items.size()), m_maxRows);
    const double height = rows * m_rowHeight;
    double x = tip.x() - m_width / 2;
    // Centres on the tip, kept 8 points from each side; the qMax keeps the upper bound from
    // falling below the lower when the menu is wider than the window. Example: width 200, window
    // 375, tip x 350 gives 250, bounded to 167.
    x = qBound(kScreenMargin, x, qMax(kScreenMargin, area.width() - kScreenMargin - m_width));
    double y = tip.y() + m_offset + kArrowHeight;
    const bool below = y + height <= area.bottom() - kScreenMargin;
    if (!below)
        y = qMax(kScreenMargin, tip.y() - m_offset - kArrowHeight - height - (m_anchor ? m_anchor->frame().height() : 0));
    m_menu->setFrame(QRectF(x, y, m_width, height));
    // The arrow stands on the menu's edge towards the anchor, clear of the rounded corners.
    const double arrowX = qBound(x + kCornerRadius + kArrowHeight, tip.x(), x + m_width - kCornerRadius - kArrowHeight);
    const double edge = below ? y : y + height;
    const double point = below ? edge - kArrowHeight : edge + kArrowHeight;
    // The base reaches half a point into the menu, so that no seam shows between them.
    const double base = below ? edge + 0.5 : edge - 0.5;
    m_arrow = QPolygonF({QPointF(arrowX - kArrowHeight, base), QPointF(arrowX, point), QPointF(arrowX + kArrowHeight, base)});
    // The arrow and shadow are painted by the popover itself, not a subview, so it must repaint.
    update();
    // The cast holds because the constructor makes m_menu a ScrollView; the content holds every
    // item, so rows past the visible ones scroll.
    static_cast<ScrollView *>(m_menu)->setContentSize(QSizeF(m_width, m_items.size() * m_rowHeight));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame(QRectF(0, i * m_rowHeight, m_width, m_rowHeight));
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setFrame(QRectF(10, (i + 1) * m_rowHeight, m_width - 20, 0.5));
}

void PopoverMenu::drawContent(QPainter &painter)
{
    if (m_arrow.isEmpty())
        return;
    // A soft shadow around the menu: rings of faint black, darker towards the menu, a little
    // lower than the menu as light from above casts it.
    const QRectF menu = m_menu->frame().translated(0, 1);
    painter.setPen(Qt::NoPen);
    for (int ring = kShadowRadius; ring > 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, 5));
        // Six rings of alpha 5 overlap, so points nearer the menu lie under more rings and come
        // out darker; each radius grows with the ring so the corners stay concentric.
        painter.drawRoundedRect(menu.adjusted(-ring, -ring, ring, ring), kCornerRadius + ring, kCornerRadius + ring);
    }
    painter.setBrush(m_menuColor);
    painter.drawPolygon(m_arrow);
}

void PopoverMenu::touchesEnded(const QPointF &point)
{
    // A touch inside the menu's frame is left to the rows and never dismisses.
    if (!m_menu->frame().contains(point) && m_dismissOnTouchOutside)
        dismiss();
}

} // namespace platform
