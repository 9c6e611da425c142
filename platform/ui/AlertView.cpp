/*
 * Shows an alert inside the key window and lays it out there. Titles and the cancel index are kept
 * as data. While the alert is shown, each change rebuilds the buttons and separators through
 * build(), which then lays them out. A tap runs clickButtonAtIndex, which tells the delegate and
 * then calls the virtual dismissWithClickedButtonIndex; that removes the view from the window and
 * deletes it later.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Labels get 270 - 2 * 16 = 238 of width inside the box.
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;
const QColor kSeparatorColor(219, 219, 223);
const QColor kButtonColor(0, 122, 255);

} // namespace

AlertView::AlertView()
    : m_box(new View)
    , m_titleLabel(new Label)
    , m_messageLabel(new Label)
{
    // A translucent black covers the whole window behind the box, dimming what the alert covers.
    setBackgroundColor(QColor(0, 0, 0, 102));
    m_box->setBackgroundColor(QColor(255, 255, 255, 245));
    m_box->setCornerRadius(13);
    // Clipping keeps the buttons and separators inside the rounded corners.
    m_box->setClipsToBounds(true);
    m_titleLabel->setFont(Font::systemFont(17, QFont::DemiBold));
    m_messageLabel->setFont(Font::systemFont(13));
    for (Label *label : {m_titleLabel, m_messageLabel}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        m_box->addSubview(label);
    }
    addSubview(m_box);
}

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : AlertView()
{
    m_title = title;
    m_message = message;
    m_delegate = delegate;
    // A null title gives no cancel button, but an empty non-null one still makes a button at index
    // 0, ahead of the other titles.
    if (!cancelButtonTitle.isNull()) {
        m_buttonTitles.append(cancelButtonTitle);
        m_cancelIndex = 0;
    }
    m_buttonTitles.append(otherButtonTitles);
}

void AlertView::setTitle(const QString &title)
{
    m_title = title;
    if (m_showing)
        build();
}

void AlertView::setMessage(const QString &message)
{
    m_message = message;
    if (m_showing)
        build();
}

int AlertView::addButtonWithTitle(const QString &title)
{
    m_buttonTitles.append(title);
    if (m_showing)
        build();
    return m_buttonTitles.size() - 1;
}

void AlertView::setCancelButtonIndex(int index)
{
    // An index outside the titles leaves no cancel button: setting 5 with three titles gives -1.
    m_cancelIndex = index >= 0 && index < m_buttonTitles.size() ? index : -1;
    if (m_showing)
        build();
}

int AlertView::firstOtherButtonIndex() const
{
    // This gives 1 when the cancel is 0, gives 0 when there is no cancel, and gives -1 when the
    // only button is the cancel.
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex)
            return i;
    }
    return -1;
}

Button *AlertView::buttonAtIndex(int index) const
{
    // value() answers null for an index out of range as well.
    return m_showing ? m_buttons.value(index) : nullptr;
}

void AlertView::show()
{
    if (m_showing)
        return;
    Window *window = Application::shared()->keyWindow();
    if (!window) {
        log(QStringLiteral("AlertView: no key window to show \"%1\" in").arg(m_title));
        return;
    }
    setFrame(window->bounds());
    window->addSubview(this);
    m_showing = true;
    build();
}

void AlertView::clickButtonAtIndex(int index)
{
    if (!m_showing || index < 0 || index >= m_buttonTitles.size())
        return;
    // The delegate may delete the alert while it runs, and this guard stops a dismissal of a
    // deleted object.
    QPointer<AlertView> self(this);
    if (m_delegate)
        m_delegate->clickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated)
{
    Q_UNUSED(animated);
    if (!m_showing)
        return;
    QPointer<AlertView> self(this);
    if (m_delegate)
        m_delegate->willDismissWithButtonIndex(this, buttonIndex);
    if (!self)
        return;
    m_showing = false;
    // The alert is removed before didDismiss, so the delegate sees it already out of the window
    // and no longer showing.
    removeFromSuperview();
    if (m_delegate)
        m_delegate->didDismissWithButtonIndex(this, buttonIndex);
    if (self)
        deleteLater();
}

void AlertView::clearButtons()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    qDeleteAll(m_separators);
    m_separators.clear();
}

void AlertView::build()
{
    // Every button and separator is thrown away and made anew, so a rebuild matches the current
    // titles and cancel index.
    clearButtons();
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        auto *button = new Button;
        button->setTitle(m_buttonTitles[i]);
        button->setTitleColor(kButtonColor);
        button->setTitleColor(kButtonColor.darker(130), Control::Highlighted);
        button->setTitleFont(Font::systemFont(17, i == m_cancelIndex ? QFont::DemiBold : QFont::Normal));
        // The lambda keeps the button index, not the display position, so a tap reports the
        // caller's index whatever order layoutSubviews uses.
        button->addAction([this, i] { clickButtonAtIndex(i); });
        m_box->addSubview(button);
        m_buttons.append(button);
    }
    // There is one separator more than there are buttons, since stacked buttons use one each and
    // two buttons side by side use two; layoutSubviews empties the extras.
    for (int i = 0; i < m_buttonTitles.size() + 1; ++i) {
        auto *line = new View;
        line->setBackgroundColor(kSeparatorColor);
        m_box->addSubview(line);
        m_separators.append(line);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

QRectF AlertView::boxFrame() const { return m_box->frame(); }

void AlertView::layoutSubviews()
{
    View::layoutSubviews();
    if (Window *window = this->window())
        setFrame(window->bounds());
    const double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding + 4;
    for (Label *label : {m_titleLabel, m_messageLabel}) {
        // An empty label gets a zero-height frame and adds no space.
        if (label->text().isEmpty()) {
            label->setFrame(QRectF(kPadding, y, inner, 0));
            continue;
        }
        label->setPreferredMaxLayoutWidth(inner);
        const double h = label->sizeThatFits(QSizeF(inner, 0)).height();
        label->setFrame(QRectF(kPadding, y, inner, h));
        y += h + 4;
    }
    // Each label added 4 below it, so this makes the gap under the text 16. For example, a title
    // 22 high and a message 16 high give y = 20 + 26 + 20 = 66, and then 78.
    y += kPadding - 4;

    // Two buttons side by side (cancel on the left); otherwise stacked, cancel last.
    QList<int> order;
    // With three buttons and cancel 0 the order is 1, 2, 0. With two buttons and cancel 1 it is 1,
    // 0, which puts the cancel on the left.
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i != m_cancelIndex)
            order.append(i);
    }
    const bool sideBySide = m_buttons.size() == 2;
    if (m_cancelIndex >= 0 && m_cancelIndex < m_buttons.size()) {
        if (sideBySide)
            order.prepend(m_cancelIndex);
        else
            order.append(m_cancelIndex);
    }
    int line = 0;
    const auto separator = [&](const QRectF &rect) {
        // The count bounds the separators handed out, so a layout before build() places none.
        if (line < m_separators.size())
            m_separators[line++]->setFrame(rect);
    };
    if (sideBySide) {
        separator(QRectF(0, y, kBoxWidth, 0.5));
        separator(QRectF(kBoxWidth / 2, y, 0.5, kButtonHeight));
        m_buttons[order[0]]->setFrame(QRectF(0, y, kBoxWidth / 2, kButtonHeight));
        m_buttons[order[1]]->setFrame(QRectF(kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (int index : std::as_const(order)) {
            separator(QRectF(0, y, kBoxWidth, 0.5));
            m_buttons[index]->setFrame(QRectF(0, y, kBoxWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // Unused separators get an empty frame, so no line remains from an earlier layout.
    for (; line < m_separators.size(); ++line)
        m_separators[line]->setFrame(QRectF());
    const QRectF area = bounds();
    // y is now the box height: 78 plus two side-by-side buttons gives 122, and the box is centred
    // in the window.
    m_box->setFrame(QRectF((area.width() - kBoxWidth) / 2, (area.height() - y) / 2, kBoxWidth, y));
}

} // namespace platform
