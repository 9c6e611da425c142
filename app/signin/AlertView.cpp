/*
 * Builds the forgot-password overlay: a half-transparent black view over its frame, holding a
 * centered white panel with a message, a thin separator and one button.
 */
#include "app/signin/AlertView.h"

#include "app/ui/ScreenScale.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"

using platform::ConstraintMaker;

AlertView::AlertView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(QColor(0, 0, 0, 128));
    initSubviews();
}

void AlertView::initSubviews()
{
    // All sizes are design points times the screen scale. With a scale of 1 the panel is 280 by
    // 130, the separator lies 15 points below the panel's middle (80 from its top), and the button
    // ends 10 points above the panel's bottom.
    const double s = screenScale();
    m_panel = new platform::View;
    m_panel->setBackgroundColor(Qt::white);
    m_panel->setCornerRadius(8 * s);
    addSubview(m_panel);
    m_panel->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(280 * s, 130 * s));
        make.center().equalTo(this);
    });

    m_message = new platform::Label;
    m_message->setText(QStringLiteral("请联系相关管理老师重置密码"));
    m_message->setTextAlignment(platform::TextAlignment::Center);
    m_panel->addSubview(m_message);
    m_message->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(280 * s, 15.5 * s));
        make.centerX().equalTo(m_panel);
        make.top().equalTo(m_panel).offset(40 * s);
    });

    m_line = new platform::View;
    m_line->setBackgroundColor(QColor(228, 228, 228));
    m_panel->addSubview(m_line);
    m_line->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(280 * s, 0.5));
        make.centerX().equalTo(m_panel);
        make.centerY().equalTo(m_panel).offset(15 * s);
    });

    m_button = new platform::Button(platform::Button::Type::Custom);
    m_button->setTitle(QStringLiteral("知道了"));
    m_button->setTitleColor(QColor(91, 183, 90));
    m_button->setCornerRadius(30 * s);
    // The button only calls colseView, which runs the close block; removing the overlay is left to
    // whoever sets that block.
    m_button->addAction([this] { colseView(); });
    m_panel->addSubview(m_button);
    m_button->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(110 * s, 30));
        make.centerX().equalTo(m_panel);
        make.bottom().equalTo(m_panel).offset(-10 * s);
    });
}

void AlertView::colseView()
{
    // With no close block set, a tap does nothing.
    if (m_closeBlock)
        m_closeBlock();
}
