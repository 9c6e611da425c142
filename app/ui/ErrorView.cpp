/*
 * A notice view made from a registered layout, which lays out its message and refresh button as
 * one centred block. The layout builder creates the view and hands it the label and button through
 * its setters. layoutSubviews then places whichever of the two is still set.
 */
#include "app/ui/ErrorView.h"

#include "app/ui/UIColorExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 40;
constexpr double kGap = 20;

// The layout "ErrorView": the notice with its message and its refresh button.
QList<QObject *> buildErrorViewLayout()
{
    auto *view = new ErrorView;
    view->setBackgroundColor(QColor(240, 247, 253));

    auto *label = new platform::Label;
    label->setText(QStringLiteral("页面加载失败，请检查网络后重试"));
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(colorWithHexString(QStringLiteral("#666666")));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(0);
    view->addSubview(label);
    view->setMessageLabel(label);

    auto *button = new platform::Button(platform::Button::Type::Custom);
    button->setTitle(QStringLiteral("刷新"));
    button->setTitleColor(Qt::white);
    button->setTitleFont(platform::Font::systemFont(16));
    button->setBackgroundColor(colorWithHexString(QStringLiteral("#3dd187")));
    // A radius of half the 40-point height, with clipping, rounds both ends of the button fully.
    button->setCornerRadius(kButtonHeight / 2);
    button->setClipsToBounds(true);
    view->addSubview(button);
    view->setRefreshBtn(button);
    return {view};
}

// Registers the builder under the name "ErrorView" once, when this file's statics are initialized.
[[maybe_unused]] const bool kRegistered = [] {
    platform::Nib::registerNib(QStringLiteral("ErrorView"), buildErrorViewLayout);
    return true;
}();

} // namespace

ErrorView::ErrorView(const QRectF &frame)
    : View(frame)
{
}

void ErrorView::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF area = bounds();
    const double labelWidth = area.width() - 2 * kGap;
    double labelHeight = 0;
    if (m_messageLabel) {
        labelHeight = m_messageLabel->sizeThatFits(QSizeF(labelWidth, 0)).height();
        // The label, a 20-point gap and the 40-point button form one block centred vertically. In
        // a 667-tall view with an 18-tall label, the block is 78 tall. The label then starts at
        // 333.5 - 39 = 294.5 and the button at 333.5 + 39 - 40 = 332.5. Without a label, its
        // height counts as 0 but the gap remains.
        const double top = area.center().y() - (labelHeight + kGap + kButtonHeight) / 2;
        m_messageLabel->setFrame(QRectF(kGap, top, labelWidth, labelHeight));
    }
    if (m_refreshBtn) {
        const double top = area.center().y() + (labelHeight + kGap + kButtonHeight) / 2 - kButtonHeight;
        m_refreshBtn->setFrame(QRectF(area.center().x() - kButtonWidth / 2, top, kButtonWidth, kButtonHeight));
    }
}
