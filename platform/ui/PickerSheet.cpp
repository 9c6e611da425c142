/*
 * Builds a bottom sheet inside a full-window dimmed view: the panel holds a bar with the two
 * buttons, the title and a dividing line, then one PickerColumn per column, all placed by
 * layoutSubviews against the sheet's bounds. showIn adds the sheet to a window and fades it in;
 * hide fades it out, removes it and schedules its deletion. The button actions hold a guarded
 * pointer, so a tap after the sheet is gone does nothing.
 */
#include "platform/ui/PickerSheet.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerColumn.h"
#include "platform/ui/Window.h"

#include <QPointer>

namespace platform {

namespace {

constexpr double kAnimationDuration = 0.25;

Button *barButton(const QString &title, const QColor &color)
{
    // Bar buttons are custom buttons with the given title colour and a 16-point system font.
    auto *button = new Button(Button::Type::Custom);
    button->setTitle(title);
    button->setTitleColor(color);
    button->setTitleFont(Font::systemFont(16));
    return button;
}

} // namespace

PickerSheet::PickerSheet(const QString &title, const QString &cancelTitle, const QString &confirmTitle,
                         int columnCount)
    : m_panel(new View)
    , m_titleLabel(new Label)
    , m_cancelButton(barButton(cancelTitle, QColor(102, 102, 102)))
    , m_confirmButton(barButton(confirmTitle, QColor(0, 122, 255)))
    , m_barLine(new View)
{
    // The dimmed layer takes every touch outside the panel and does nothing with it.
    setBackgroundColor(QColor(0, 0, 0, 77));
    m_panel->setBackgroundColor(Qt::white);
    addSubview(m_panel);
    m_titleLabel->setText(title);
    m_titleLabel->setFont(Font::systemFont(16));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_barLine->setBackgroundColor(QColor(230, 230, 230));
    for (View *view : {static_cast<View *>(m_cancelButton), static_cast<View *>(m_titleLabel),
                       static_cast<View *>(m_confirmButton), m_barLine})
        m_panel->addSubview(view);
    // At least one column, even for a count of zero or less, which also keeps the width division
    // in layoutSubviews from dividing by zero.
    for (int i = 0; i < qMax(1, columnCount); ++i) {
        auto *column = new PickerColumn;
        m_panel->addSubview(column);
        m_columns.append(column);
    }
    QPointer<PickerSheet> self(this);
    m_cancelButton->addAction([self] {
        if (!self)
            return;
        // Hides before telling, so cancelled listeners already see isShowing as false.
        self->hide(true);
        emit self->cancelled();
    });
    m_confirmButton->addAction([self] {
        // Confirming leaves the sheet up; the owner decides whether to hide it.
        if (self)
            emit self->confirmed();
    });
}

QStringList PickerSheet::selectedItems() const
{
    QStringList items;
    for (PickerColumn *column : m_columns) {
        // Empty columns have row -1 and add nothing, so the list can be shorter than the column
        // count.
        if (column->selectedRow() >= 0)
            items.append(column->selectedItem());
    }
    return items;
}

void PickerSheet::showIn(Window *window, bool animated)
{
    if (!window)
        window = Application::shared()->keyWindow();
    if (!window)
        return;
    setFrame(window->bounds());
    window->addSubview(this);
    // Lays out at once so the panel is in place before the fade starts.
    layoutIfNeeded();
    if (!animated)
        return;
    setAlpha(0);
    Animation::animate(kAnimationDuration, [this] { setAlpha(1); });
}

void PickerSheet::hide(bool animated)
{
    // m_hiding stays set until deletion, so repeated calls during the fade start no second
    // animation and no second removal.
    if (m_hiding)
        return;
    m_hiding = true;
    QPointer<PickerSheet> self(this);
    const auto remove = [self](bool) {
        if (!self)
            return;
        self->removeFromSuperview();
        self->deleteLater();
    };
    if (!animated) {
        remove(true);
        return;
    }
    Animation::animate(kAnimationDuration, [this] { setAlpha(0); }, remove);
}

void PickerSheet::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF area = bounds();
    const double bottomInset = safeAreaInsets().bottom;
    // Bar plus wheel plus the bottom safe inset, bottom-aligned: 44 + 216 + 34 = 294.
    const double height = barHeight() + wheelHeight() + bottomInset;
    m_panel->setFrame(QRectF(0, area.height() - height, area.width(), height));
    m_cancelButton->setFrame(QRectF(0, 0, 72, barHeight()));
    m_confirmButton->setFrame(QRectF(area.width() - 72, 0, 72, barHeight()));
    // Buttons take 72 points at each end and the title the width between, which is the width minus
    // 144.
    m_titleLabel->setFrame(QRectF(72, 0, area.width() - 144, barHeight()));
    m_barLine->setFrame(QRectF(0, barHeight() - 0.5, area.width(), 0.5));
    // Columns share the width equally: 375 points over 3 columns gives 125 each.
    const double width = area.width() / m_columns.size();
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i]->setFrame(QRectF(i * width, barHeight(), width, wheelHeight()));
}

} // namespace platform
