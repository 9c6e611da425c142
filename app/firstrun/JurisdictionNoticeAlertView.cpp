/*
 * Builds the short consent alert: a fixed-size panel centred in the dimmed layer, holding a title,
 * one sentence with a single link, and two buttons. Each subview is made by its getter on first
 * call and added to the panel, so initSubviews, run from the constructor, creates the views as it
 * constrains them in order. The link label reports taps to this view as its delegate, which passes
 * the address on to the base's privacy handler. The agree action accepts consent and removes the
 * alert, and the quit action ends the application.
 */
#include "app/firstrun/JurisdictionNoticeAlertView.h"

#include "app/ui/UIColorExtension.h"
#include "app/firstrun/DeclinedConsent.h"
#include "app/firstrun/NoticeLooks.h"
#include "app/web/AgreementPage.h"
#include "app/ui/ScreenScale.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using platform::ConstraintMaker;

JurisdictionNoticeAlertView::JurisdictionNoticeAlertView(const QRectF &frame)
    : ConsentPopupView(frame)
{
    initSubviews();
}

platform::View *JurisdictionNoticeAlertView::centerView()
{
    // The panel is made on demand and added to the alert itself; every other getter adds its view
    // to this panel, so whichever getter runs first still builds the panel.
    if (!m_centerView) {
        m_centerView = NoticeLooks::panel();
        addSubview(m_centerView);
    }
    return m_centerView;
}

platform::Label *JurisdictionNoticeAlertView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = NoticeLooks::label(QStringLiteral("温馨提示"), 14, colorWithHexString(QStringLiteral("#000000")));
        // Set after the factory's black, so the title shows in 51,51,51 grey.
        m_titleLabel->setTextColor(QColor(51, 51, 51));
        centerView()->addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

platform::LinkLabel *JurisdictionNoticeAlertView::protocolLabel()
{
    if (!m_protocolLabel) {
        m_protocolLabel = new platform::LinkLabel;
        m_protocolLabel->setDelegate(this);
        m_protocolLabel->setNumberOfLines(0);
        m_protocolLabel->setFont(platform::Font::systemFont(14));
        m_protocolLabel->setTextColor(colorWithHexString(QStringLiteral("#000000")));
        m_protocolLabel->setHighlightedTextColor(colorWithHexString(QStringLiteral("#278BEA")));
        m_protocolLabel->setLineBreakMode(platform::LineBreakMode::WordWrapping);
        m_protocolLabel->setActiveLinkAttributes({colorWithHexString(QStringLiteral("#000000")), std::nullopt, std::nullopt});
        m_protocolLabel->setText(QStringLiteral("需同意《用户和隐私协议》后我们才能为您提供服务！"));
        m_protocolLabel->setLinkAttributes({colorWithHexString(QStringLiteral("#278BEA")), std::nullopt, std::nullopt});
        // The link is attached to the word "用户和隐私协议" with the privacy address, which
        // openPrivacyLink matches before presenting the agreement page.
        m_protocolLabel->addLinkToWord(AgreementPage::privacyAddress(), QStringLiteral("用户和隐私协议"));
        centerView()->addSubview(m_protocolLabel);
    }
    return m_protocolLabel;
}

platform::Button *JurisdictionNoticeAlertView::cancelButton()
{
    if (!m_cancelButton) {
        m_cancelButton = NoticeLooks::outlinedButton(QStringLiteral("退出应用"));
        // Captures nothing, so it needs no guard; nothing is stored before the application ends.
        m_cancelButton->addAction([] { DeclinedConsent::endApplication(); });
        centerView()->addSubview(m_cancelButton);
    }
    return m_cancelButton;
}

platform::Button *JurisdictionNoticeAlertView::checkButton()
{
    if (!m_checkButton) {
        m_checkButton = NoticeLooks::agreeButton(QStringLiteral("同意"));
        // Held weakly: agree() schedules the alert's deletion, and a tap that arrives after the
        // alert is gone does nothing.
        QPointer<JurisdictionNoticeAlertView> self(this);
        m_checkButton->addAction([self] {
            if (self)
                self->agree();
        });
        centerView()->addSubview(m_checkButton);
    }
    return m_checkButton;
}

void JurisdictionNoticeAlertView::initSubviews()
{
    const double s = screenScale();
    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        // The panel scales with screenScale(): at a scale of 1 it is 315 by 200, and at 1.2 it is
        // 378 by 240.
        make.size().equalTo(QSizeF(315 * s, 200 * s));
    });
    titleLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(centerView());
        make.top().equalTo(centerView()).offset(22 * s);
        make.height().equalTo(16 * s);
    });
    protocolLabel()->makeConstraints([&](ConstraintMaker &make) {
        // With the title 22 × s from the panel's top and 16 × s tall, this text starts 60 × s down
        // the panel.
        make.top().equalTo(titleLabel()->mas_bottom()).offset(22 * s);
        make.centerX().equalTo(centerView());
        make.size().equalTo(QSizeF(285 * s, 70 * s));
    });
    // One statement each: the buttons are made in their order, not in the compiler's order of
    // evaluating a call's arguments.
    platform::Button *cancel = cancelButton();
    platform::Button *check = checkButton();
    NoticeLooks::placeButtons(centerView(), cancel, check);
}

void JurisdictionNoticeAlertView::didSelectLink(platform::LinkLabel *, const QString &address)
{
    openPrivacyLink(address);
}

void JurisdictionNoticeAlertView::agree()
{
    NoticeLooks::acceptConsent();
    onHide();
}
