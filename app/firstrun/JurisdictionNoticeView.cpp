/*
 * Builds the sensitive-data notice in one of two forms on a panel made on demand. Each getter
 * creates its view once and adds it to the panel through onPanel, and the item rows come from
 * m_items, which asks for the panel through the callback it was given. The constructor builds the
 * one-item form under a green header band, while initSubviews builds the five-item form, but only
 * on a notice whose panel does not exist yet. Both forms end in placeLowerPart, and the two
 * buttons lead to accept() or DeclinedConsent.
 */
#include "app/firstrun/JurisdictionNoticeView.h"

#include "app/ui/UIColorExtension.h"
#include "app/firstrun/DeclinedConsent.h"
#include "app/firstrun/NoticeLooks.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/Log.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"

using platform::ConstraintMaker;

namespace {

const QString kTitle = QStringLiteral("感谢您的信任并使用Tavix-家长端。");
constexpr int kShownItem = 3;   // "手机号码"

} // namespace

JurisdictionNoticeView::JurisdictionNoticeView(const QRectF &frame, Build build)
    : ConsentPopupView(frame)
    , m_items([this] { return centerView(); })
{
    // With Build::Nothing no view exists yet, and that is what lets initSubviews() build the
    // five-item form later.
    if (build == Build::Shown)
        initPSubViews();
}

platform::View *JurisdictionNoticeView::centerView()
{
    if (!m_centerView) {
        m_centerView = NoticeLooks::panel();
        addSubview(m_centerView);
    }
    return m_centerView;
}

platform::View *JurisdictionNoticeView::onPanel(platform::View *view)
{
    centerView()->addSubview(view);
    return view;
}

platform::Label *JurisdictionNoticeView::titleLabel()
{
    if (!m_titleLabel)
        onPanel(m_titleLabel = NoticeLooks::label(kTitle, 16, colorWithHexString(QStringLiteral("#FFFFFF"))));
    return m_titleLabel;
}

platform::Label *JurisdictionNoticeView::textView()
{
    if (!m_textView)
        onPanel(m_textView = NoticeLooks::body1());
    return m_textView;
}

platform::View *JurisdictionNoticeView::lineView()
{
    if (!m_lineView)
        onPanel(m_lineView = NoticeLooks::separator());
    return m_lineView;
}

platform::Label *JurisdictionNoticeView::textView2()
{
    if (!m_textView2)
        onPanel(m_textView2 = NoticeLooks::body2());
    return m_textView2;
}

platform::Label *JurisdictionNoticeView::titleView6()
{
    if (!m_titleView6)
        onPanel(m_titleView6 = NoticeLooks::label(QStringLiteral("如您同意，请点击“同意“开始使用"), 14, QColor(51, 51, 51)));
    return m_titleView6;
}

platform::Button *JurisdictionNoticeView::cancelButton()
{
    if (!m_cancelButton) {
        onPanel(m_cancelButton = NoticeLooks::outlinedButton(QStringLiteral("暂不使用")));
        platform::controlEvents(m_cancelButton, &platform::Control::tapped)
            .subscribe(m_cancelButton, [](const QVariant &) { DeclinedConsent::endApplication(); });
    }
    return m_cancelButton;
}

platform::Button *JurisdictionNoticeView::checkButton()
{
    if (!m_checkButton) {
        onPanel(m_checkButton = NoticeLooks::agreeButton(QStringLiteral("同意")));
        // Held weakly, since accept() schedules the notice's deletion; a tap arriving after that
        // is ignored.
        QPointer<JurisdictionNoticeView> self(this);
        platform::controlEvents(m_checkButton, &platform::Control::tapped).subscribe(m_checkButton, [self](const QVariant &) {
            if (self)
                self->accept();
        });
    }
    return m_checkButton;
}

void JurisdictionNoticeView::initPSubViews()
{
    const double s = screenScale();
    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.size().equalTo(QSizeF(315 * s, 480 * s));
    });
    auto *band = new platform::View;
    band->setBackgroundColor(colorWithHexString(QStringLiteral("#39CB85")));
    centerView()->addSubview(band);
    band->makeConstraints([&](ConstraintMaker &make) {
        make.left().top().right().equalTo(centerView());
        // The band's height is a fixed 80 and is not scaled by s, so the title is centred in 80
        // points at any screen scale.
        make.height().equalTo(80);
    });
    titleLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.centerY().equalTo(band);
        make.left().equalTo(centerView()).offset(16 * s);
        make.right().equalTo(centerView()).offset(-16 * s);
        make.height().equalTo(16 * s);
    });
    textView()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(centerView()).offset(20 * s);
        make.right().equalTo(centerView()).offset(-20 * s);
        make.top().equalTo(band->mas_bottom()).offset(20 * s);
    });
    // Item 3 is both the first and the last item, so only the "手机号码" row is placed under the first
    // body text.
    m_items.place(textView(), kShownItem, kShownItem);
    // The lower part hangs under item 3's name, the only row placed in this form.
    placeLowerPart(titleView3());
}

void JurisdictionNoticeView::initSubviews()
{
    // m_centerView is set as soon as any getter has run, so a notice built with Build::Shown, or
    // one whose getters were already called, is refused here.
    if (m_centerView) {
        platform::log(QStringLiteral("JurisdictionNoticeView: this notice is built already; "
                                     "the five-item form is not laid over it"));
        return;
    }
    const double s = screenScale();
    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.size().equalTo(QSizeF(315 * s, 538 * s));
    });
    // No header band here: the white title lies on the white panel.
    titleLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(centerView()).offset(22 * s);
        make.left().equalTo(centerView()).offset(16 * s);
        make.height().equalTo(16 * s);
    });
    textView()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(titleLabel()->mas_bottom()).offset(22 * s);
        make.centerX().equalTo(centerView());
        make.size().equalTo(QSizeF(283 * s, 70 * s));
    });
    // Places every item from 1 to NoticeItems::count in order; the lower part then hangs under
    // item 5's name.
    m_items.place(textView(), 1, NoticeItems::count);
    placeLowerPart(titleView5());
}

void JurisdictionNoticeView::placeLowerPart(platform::View *lastItem)
{
    const double s = screenScale();
    // One statement for each view: they are made in their order, not in the compiler's order of
    // evaluating a call's arguments.
    platform::View *line = lineView();
    platform::Label *body2 = textView2();
    NoticeLooks::placeBody2(centerView(), lastItem, line, body2);
    // The closing sentence sits 22 × s under body text 2 and shares its left edge.
    titleView6()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(body2);
        make.top().equalTo(body2->mas_bottom()).offset(22 * s);
    });
    platform::Button *cancel = cancelButton();
    platform::Button *check = checkButton();
    NoticeLooks::placeButtons(centerView(), cancel, check);
}

void JurisdictionNoticeView::didSelectLink(platform::LinkLabel *, const QString &address)
{
    openPrivacyLink(address);
}

void JurisdictionNoticeView::accept()
{
    // Consent is accepted before the notice is hidden, because onHide schedules the notice's
    // deletion.
    NoticeLooks::acceptConsent();
    onHide();
}
