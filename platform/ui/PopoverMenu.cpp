#include "platform/ui/PopoverMenu.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
constexpr double kArrowHeight = 8;
constexpr double kScreenMargin = 8;
} // namespace

PopoverMenu::PopoverMenu(const QList<PopoverMenuItem> &items, double width, View *anchor)
    : m_items(items)
    , m_width(width)
    , m_anchor(anchor)
    , m_menu(new ScrollView)
    , m_font(Font::systemFont(15))
{
    m_menu->setCornerRadius(6);
    m_menu->setClipsToBounds(true);
    addSubview(m_menu);
}

PopoverMenu::PopoverMenu(const QList<PopoverMenuItem> &items, double width, const QPointF &windowPoint)
    : PopoverMenu(items, width, nullptr)
{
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
    build();
    setFrame(window->bounds());
    window->addSubview(this);
    m_showing = true;
    layoutIfNeeded();
}

void PopoverMenu::dismiss()
{
    if (!m_showing)
        return;
    m_showing = false;
    removeFromSuperview();
    emit dismissed();
    deleteLater();
}

void PopoverMenu::selectItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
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
        button->setTitle(m_items[i].title);
        button->setTitleColor(m_textColor);
        button->setTitleFont(m_font);
        if (!m_items[i].image.isNull())
            button->setImage(m_items[i].image);
        button->addAction([this, i] { selectItem(i); });
        m_menu->addSubview(button);
        m_buttons.append(button);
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
    const int rows = qMin(int(m_items.size()), m_maxRows);
    const double height = rows * m_rowHeight;
    double x = tip.x() - m_width / 2;
    x = qBound(kScreenMargin, x, qMax(kScreenMargin, area.width() - kScreenMargin - m_width));
    double y = tip.y() + m_offset + kArrowHeight;
    if (y + height > area.bottom() - kScreenMargin)
        y = qMax(kScreenMargin, tip.y() - m_offset - kArrowHeight - height - (m_anchor ? m_anchor->frame().height() : 0));
    m_menu->setFrame(QRectF(x, y, m_width, height));
    static_cast<ScrollView *>(m_menu)->setContentSize(QSizeF(m_width, m_items.size() * m_rowHeight));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame(QRectF(0, i * m_rowHeight, m_width, m_rowHeight));
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setFrame(QRectF(10, (i + 1) * m_rowHeight, m_width - 20, 0.5));
}

void PopoverMenu::touchesEnded(const QPointF &point)
{
    if (!m_menu->frame().contains(point) && m_dismissOnTouchOutside)
        dismiss();
}

} // namespace platform
