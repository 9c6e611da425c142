#include "app/firstrun/JurisdictionNoticeView.h"

#include "app/core/UIColorExtension.h"
#include "app/firstrun/DeclinedConsent.h"
#include "app/signin/ScreenScale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Reactive.h"
#include "platform/kits/SharingKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QFontMetricsF>

using platform::ConstraintMaker;

namespace {

const QString kTitle = QStringLiteral("感谢您的信任并使用Tavix-家长端。");
const QString kBody1 = QStringLiteral("为了向您提供核心功能 (例如，绑定家长用户，学生成长手册，推送提醒，找回密码等)，"
                                      "我们向您收集以下敏感个人信息：");
const QString kBody2 = QStringLiteral(
    "您的信息仅用于学校管理，我方不擅自使用与泄露您的个人信息。如果您不向我们提供上述敏感个人信息或者您不同意我们收集"
    "和使用此类信息，产品 (或服务) 可能无法正常运行，并且我们将无法为您提供服务，如果同意我们承诺我们所搜集的内容信息"
    "将通过国密算法加密保证您的信息安全性。");

// The body texts keep the label's font and colour; only their lines are spread apart.
void spreadLines(platform::Label *label)
{
    const QFontMetricsF metrics(label->font());
    platform::AttributedString text(label->text());
    text.setLineSpacing(platform::Font::pointSize(label->font()) - metrics.height() + 10);
    label->setAttributedText(text);
}

} // namespace

JurisdictionNoticeView *JurisdictionNoticeView::showInViewController(platform::ViewController *controller)
{
    auto *notice = new JurisdictionNoticeView(QRectF(QPointF(0, 0), keyWindowSize()));
    notice->setVc(controller);
    controller->view()->addSubview(notice);
    return notice;
}

JurisdictionNoticeView::JurisdictionNoticeView(const QRectF &frame)
    : View(frame)
{
    initPSubViews();
}

platform::View *JurisdictionNoticeView::centerView()
{
    if (!m_centerView) {
        m_centerView = new platform::View;
        m_centerView->setBackgroundColor(Qt::white);
        addSubview(m_centerView);
    }
    return m_centerView;
}

platform::Label *JurisdictionNoticeView::panelLabel(platform::Label *&member, const QString &text, double fontSize,
                                                    const QColor &color)
{
    if (!member) {
        member = new platform::Label;
        member->setText(text);
        member->setFont(platform::Font::systemFont(fontSize));
        member->setTextColor(color);
        centerView()->addSubview(member);
    }
    return member;
}

platform::Label *JurisdictionNoticeView::titleLabel()
{
    return panelLabel(m_titleLabel, kTitle, 16, colorWithHexString(QStringLiteral("#FFFFFF")));
}

platform::Label *JurisdictionNoticeView::textView()
{
    if (!m_textView) {
        panelLabel(m_textView, kBody1, 14, QColor(102, 102, 102));
        m_textView->setNumberOfLines(0);
        spreadLines(m_textView);
    }
    return m_textView;
}

platform::View *JurisdictionNoticeView::pointView3()
{
    if (!m_pointView3) {
        m_pointView3 = new platform::View;
        m_pointView3->setBackgroundColor(QColor(47, 194, 140));
        m_pointView3->setCornerRadius(2.5);
        centerView()->addSubview(m_pointView3);
    }
    return m_pointView3;
}

platform::Label *JurisdictionNoticeView::titleView3()
{
    if (!m_titleView3) {
        panelLabel(m_titleView3, QStringLiteral("手机号码"), 14, QColor(51, 51, 51));
        m_titleView3->setCornerRadius(2.5);
    }
    return m_titleView3;
}

platform::View *JurisdictionNoticeView::lineView()
{
    if (!m_lineView) {
        m_lineView = new platform::View;
        m_lineView->setBackgroundColor(colorWithHexString(QStringLiteral("#F0F2F5")));
        centerView()->addSubview(m_lineView);
    }
    return m_lineView;
}

platform::Label *JurisdictionNoticeView::textView2()
{
    if (!m_textView2) {
        panelLabel(m_textView2, kBody2, 12, QColor(255, 106, 0));
        m_textView2->setNumberOfLines(0);
        spreadLines(m_textView2);
    }
    return m_textView2;
}

platform::Label *JurisdictionNoticeView::titleView6()
{
    return panelLabel(m_titleView6, QStringLiteral("如您同意，请点击“同意“开始使用"), 14, QColor(51, 51, 51));
}

platform::Button *JurisdictionNoticeView::panelButton(platform::Button *&member)
{
    member = new platform::Button(platform::Button::Type::Custom);
    member->setTitleFont(platform::Font::systemFont(14));
    member->setCornerRadius(5);
    member->setClipsToBounds(true);
    centerView()->addSubview(member);
    return member;
}

platform::Button *JurisdictionNoticeView::cancelButton()
{
    if (!m_cancelButton) {
        panelButton(m_cancelButton);
        m_cancelButton->setTitle(QStringLiteral("暂不使用"));
        m_cancelButton->setTitleColor(colorWithHexString(QStringLiteral("#CCCCCC")));
        m_cancelButton->setBorderWidth(0.5);
        m_cancelButton->setBorderColor(colorWithHexString(QStringLiteral("#CCCCCC")));
        platform::controlEvents(m_cancelButton, &platform::Control::tapped)
            .subscribe(m_cancelButton, [](const QVariant &) { decline(); });
    }
    return m_cancelButton;
}

platform::Button *JurisdictionNoticeView::checkButton()
{
    if (!m_checkButton) {
        panelButton(m_checkButton);
        m_checkButton->setTitle(QStringLiteral("同意"));
        m_checkButton->setTitleColor(colorWithHexString(QStringLiteral("#FFFFFF")));
        m_checkButton->setBackgroundColor(colorWithHexString(QStringLiteral("#39CB85")));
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
    setBackgroundColor(QColor(0, 0, 0, qRound(0.3 * 255)));

    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.size().equalTo(QSizeF(315 * s, 480 * s));
    });
    auto *band = new platform::View;
    band->setBackgroundColor(colorWithHexString(QStringLiteral("#39CB85")));
    centerView()->addSubview(band);
    band->makeConstraints([&](ConstraintMaker &make) {
        make.left().top().right().equalTo(centerView());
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
    pointView3()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(textView()->mas_bottom()).offset(22 * s);
        make.left().equalTo(textView());
        make.size().equalTo(QSizeF(5 * s, 5 * s));
    });
    titleView3()->makeConstraints([&](ConstraintMaker &make) {
        make.centerY().equalTo(pointView3());
        make.left().equalTo(pointView3()->mas_right()).offset(7 * s);
        make.size().equalTo(QSizeF(100 * s, 20 * s));
    });
    lineView()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(titleView3()->mas_bottom()).offset(8 * s);
        make.centerX().equalTo(centerView());
        make.width().equalTo(295 * s);
        make.height().equalTo(1);
    });
    textView2()->makeConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(lineView()->mas_bottom());
        make.centerX().equalTo(centerView());
        make.size().equalTo(QSizeF(283 * s, 140 * s));
    });
    titleView6()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(textView2());
        make.top().equalTo(textView2()->mas_bottom()).offset(22 * s);
    });
    cancelButton()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(centerView()).offset(20 * s);
        make.bottom().equalTo(centerView()).offset(-22 * s);
        make.size().equalTo(QSizeF(110 * s, 35 * s));
    });
    checkButton()->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(centerView()).offset(-20 * s);
        make.bottom().equalTo(centerView()).offset(-22 * s);
        make.size().equalTo(QSizeF(110 * s, 35 * s));
    });
}

void JurisdictionNoticeView::accept()
{
    platform::SharingKit::reportPrivacyConsent(true, [](bool) {});
    platform::UserDefaults::standard()->setBool(true, storedKey());
    onHide();
}

void JurisdictionNoticeView::decline()
{
    DeclinedConsent::endApplication();
}

void JurisdictionNoticeView::onHide()
{
    removeFromSuperview();
    deleteLater();
}
