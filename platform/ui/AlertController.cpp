/*
 * Builds an alert or action sheet lazily: actions added before the view loads become buttons in
 * viewDidLoad, and layoutBox places them whenever the full-screen container lays out. displayOrder
 * moves the first cancel action to the end, or to the front in a two-action alert. In an action
 * sheet, cancel buttons sit in their own rounded box below the main one. Every tap goes through
 * tapAction, which accepts only the first tap on an enabled action and hands its handler to
 * dismiss.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlacingView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"

namespace platform {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kSheetMargin = 8;
constexpr double kRowHeight = 44;
constexpr double kSheetRowHeight = 57;
const QColor kActionColor(0, 122, 255);
const QColor kDestructiveColor(255, 59, 48);

} // namespace

AlertController::AlertController(const QString &title, const QString &message, Style style,
                                 QObject *parent)
    : ViewController(parent)
    , m_title(title)
    , m_message(message)
    , m_style(style)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(const AlertAction &action)
{
    m_actions.append(action);
}

Button *AlertController::buttonForAction(int index)
{
    // Calling view() loads the view and so creates the buttons. value() gives null for an index
    // out of range.
    view();
    return m_buttons.value(index);
}

void AlertController::tapAction(int index)
{
    // After the first accepted tap, no other action runs, not even a second tap on the same one.
    if (m_tapped || index < 0 || index >= m_actions.size() || !m_actions[index].enabled)
        return;
    m_tapped = true;
    const auto handler = m_actions[index].handler;
    dismiss(false, handler);
}

void AlertController::loadView()
{
    // The alert's own view keeps its box laid out.
    auto *container = new PlacingView(Screen::mainScreen().bounds(), [this](const QRectF &) { layoutBox(); });
    // Alpha 102 of 255 dims the screen behind the alert to about 40 percent black.
    container->setBackgroundColor(QColor(0, 0, 0, 102));
    setView(container);
}

void AlertController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_box = new View;
    // The gaps between the white rows show the box's colour as separator lines.
    m_box->setBackgroundColor(QColor(219, 219, 223));
    m_box->setCornerRadius(13);
    m_box->setClipsToBounds(true);
    view()->addSubview(m_box);
    m_header = new View;
    m_header->setBackgroundColor(QColor(255, 255, 255, 245));
    m_box->addSubview(m_header);
    m_titleLabel = new Label;
    // An alert's title is 17-point black; an action sheet's is 13-point gray.
    m_titleLabel->setFont(Font::systemFont(m_style == Style::Alert ? 17 : 13, QFont::DemiBold));
    m_titleLabel->setTextColor(m_style == Style::Alert ? QColor(Qt::black) : kGrayColor);
    m_messageLabel = new Label;
    m_messageLabel->setFont(Font::systemFont(13));
    m_messageLabel->setTextColor(m_style == Style::Alert ? QColor(Qt::black) : kGrayColor);
    for (Label *label : {m_titleLabel, m_messageLabel}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        m_box->addSubview(label);
    }
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    // Buttons are created in action order, so m_buttons[i] belongs to m_actions[i]; the display
    // order is applied only when they are added as subviews.
    for (int i = 0; i < m_actions.size(); ++i) {
        const AlertAction &action = m_actions[i];
        auto *button = new Button;
        button->setTitle(action.title);
        button->setTitleColor(action.style == AlertAction::Style::Destructive ? kDestructiveColor
                                                                               : kActionColor);
        // A disabled action shows a gray title, and tapAction refuses it as well.
        button->setTitleColor(kGrayColor, Control::Disabled);
        button->setTitleFont(Font::systemFont(m_style == Style::Alert ? 17 : 20,
                                              action.style == AlertAction::Style::Cancel
                                                  ? QFont::DemiBold
                                                  : QFont::Normal));
        button->setEnabled(action.enabled);
        button->setBackgroundColor(QColor(255, 255, 255, 245));
        button->addAction([this, i] { tapAction(i); });
        m_buttons.append(button);
    }
    const bool sheet = m_style == Style::ActionSheet;
    for (int index : displayOrder()) {
        // In a sheet, a cancel button goes into the full-screen view instead of the box.
        const bool apart = sheet && m_actions[index].style == AlertAction::Style::Cancel;
        if (apart) {
            m_cancelBox = m_buttons[index];
            m_cancelBox->setCornerRadius(13);
            m_cancelBox->setClipsToBounds(true);
            view()->addSubview(m_cancelBox);
        } else {
            m_box->addSubview(m_buttons[index]);
        }
    }
    // Tapping outside an action sheet cancels it, as its cancel action does.
    if (sheet) {
        // Runs the first cancel action; a sheet without one ignores taps outside.
        view()->addTapGesture([this] {
            for (int i = 0; i < m_actions.size(); ++i) {
                if (m_actions[i].style == AlertAction::Style::Cancel) {
                    tapAction(i);
                    return;
                }
            }
        });
    }
    layoutBox();
}

QList<int> AlertController::displayOrder() const
{
    QList<int> order;
    int cancel = -1;
    for (int i = 0; i < m_actions.size(); ++i) {
        // Only the first cancel action moves. Alert [Cancel, OK] gives [0, 1], with cancel on the
        // left; sheet [A, Cancel, B] gives [0, 2, 1].
        if (m_actions[i].style == AlertAction::Style::Cancel && cancel < 0)
            cancel = i;
        else
            order.append(i);
    }
    if (cancel >= 0) {
        if (m_style == Style::Alert && m_actions.size() == 2)
            order.prepend(cancel);
        else
            order.append(cancel);
    }
    return order;
}

void AlertController::layoutBox()
{
    if (!m_box)
        return;
    const QRectF area = view()->bounds();
    const bool sheet = m_style == Style::ActionSheet;
    const double width = sheet ? area.width() - 2 * kSheetMargin : kAlertWidth;
    const double inner = width - 32;
    // The 16-point top margin applies only when there is a title or message.
    double y = (m_title.isEmpty() && m_message.isEmpty()) ? 0 : 16;
    for (Label *label : {m_titleLabel, m_messageLabel}) {
        if (label->text().isEmpty()) {
            label->setFrame(QRectF());
            continue;
        }
        const double h = label->sizeThatFits(QSizeF(inner, 0)).height();
        label->setFrame(QRectF(16, y, inner, h));
        // Each label adds 4 below itself and the last gets 12 more: a 20-high title alone ends at
        // 16 + 20 + 4 + 12 = 52.
        y += h + 4;
    }
    if (y > 0)
        y += 12;
    const double labelsBottom = y;
    const double row = sheet ? kSheetRowHeight : kRowHeight;
    const QList<int> order = displayOrder();
    // Each row starts 0.5 below the previous, so the gap shows the box colour as a hairline. For
    // two alert actions at width 270, the halves are 0–134.75 and 135.25–270.
    const bool sideBySide = !sheet && m_actions.size() == 2;
    if (sideBySide) {
        m_buttons[order[0]]->setFrame(QRectF(0, y + 0.5, width / 2 - 0.25, row));
        m_buttons[order[1]]->setFrame(QRectF(width / 2 + 0.25, y + 0.5, width / 2 - 0.25, row));
        y += row + 0.5;
    } else {
        for (int index : order) {
            // A sheet's cancel button is placed later, outside the box.
            if (m_buttons[index] == m_cancelBox)
                continue;
            m_buttons[index]->setFrame(QRectF(0, y + 0.5, width, row));
            y += row + 0.5;
        }
    }
    // The white header covers only the label area, so the box colour shows as the line above the
    // first button.
    m_header->setFrame(QRectF(0, 0, width, labelsBottom));
    if (!sheet) {
        // An alert's box is centred and exactly as high as its content.
        m_box->setFrame(QRectF((area.width() - width) / 2, (area.height() - y) / 2, width, y));
        return;
    }
    // A sheet stacks upward from the safe-area bottom: the cancel row first, an 8-point gap, then
    // the box.
    double bottom = area.height() - Screen::mainScreen().safeAreaBottom() - kSheetMargin;
    if (m_cancelBox) {
        m_cancelBox->setFrame(QRectF(kSheetMargin, bottom - row, width, row));
        bottom -= row + kSheetMargin;
    }
    m_box->setFrame(QRectF(kSheetMargin, bottom - y, width, y));
}

} // namespace platform
