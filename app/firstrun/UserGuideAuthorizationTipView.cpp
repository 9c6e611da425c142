/*
 * Builds the first-run consent pop-up on demand: each accessor makes its subview on the first call
 * and returns the same one after that. createSubviews stacks these subviews on the panel with
 * 22-point gaps. The panel's height is not left to the constraints but is worked out beforehand
 * from the content's fitting sizes. Agreeing stores the consent key and hides the pop-up;
 * declining hands off to DeclinedConsent. A link opens through AgreementPage, using the view model
 * made in the constructor.
 */
#include "app/firstrun/UserGuideAuthorizationTipView.h"

#include "app/ui/UIColorExtension.h"
#include "app/firstrun/DeclinedConsent.h"
#include "app/web/AgreementPage.h"
#include "app/account/LoginViewModel.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using platform::ConstraintMaker;

namespace {

const QString kWelcome = QStringLiteral("欢迎使用Morvale");
const QString kPermissions = QStringLiteral(
    "感谢您使用Morvale，为了实现部分功能及服务所必需，我们会根据您的授权提供相应功能，请您着重关注：\n"
    "1、我们将申请您的电话权限，用于联系我们等功能。\n"
    "2、我们将申请您的相机权限，用于上传佐证材料、头像等图片功能。");
const QString kLinks = QStringLiteral("阅读《用户协议》和《隐私政策》");

// Points before scaling: the panel width, the vertical gap between stacked pieces and the side
// inset of the texts.
constexpr double kPanelWidth = 315;
constexpr double kGap = 22;
constexpr double kTextInset = 16;

} // namespace

UserGuideAuthorizationTipView::UserGuideAuthorizationTipView(const QRectF &frame)
    : ConsentPopupView(frame)
{
    createSubviews();
    bindViewModel();
}

platform::View *UserGuideAuthorizationTipView::centerView()
{
    if (!m_centerView) {
        m_centerView = new platform::View;
        m_centerView->setBackgroundColor(Qt::white);
        m_centerView->setCornerRadius(5);
        m_centerView->setClipsToBounds(true);
        addSubview(m_centerView);
    }
    return m_centerView;
}

platform::Label *UserGuideAuthorizationTipView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new platform::Label;
        m_titleLabel->setText(kWelcome);
        m_titleLabel->setFont(platform::Font::systemFont(14));
        m_titleLabel->setTextColor(colorWithHexString(QStringLiteral("#000000")));
        m_titleLabel->setTextColor(QColor(51, 51, 51));
    }
    return m_titleLabel;
}

platform::Label *UserGuideAuthorizationTipView::desLabel()
{
    if (!m_desLabel) {
        m_desLabel = new platform::Label;
        m_desLabel->setNumberOfLines(0);
        m_desLabel->setFont(platform::Font::systemFont(12));
        m_desLabel->setTextColor(colorWithHexString(QStringLiteral("#000000")));
        m_desLabel->setText(kPermissions);
    }
    return m_desLabel;
}

platform::LinkLabel *UserGuideAuthorizationTipView::protocolLabel()
{
    if (!m_protocolLabel) {
        // The pop-up is passed in as the second argument. As a LinkLabelDelegate, its
        // didSelectLink below opens the chosen agreement.
        m_protocolLabel = AgreementPage::linkLabel(kLinks, this);
        m_protocolLabel->setHighlightedTextColor(colorWithHexString(QStringLiteral("#278BEA")));
    }
    return m_protocolLabel;
}

platform::Button *UserGuideAuthorizationTipView::panelButton(platform::Button *&member, const QString &title)
{
    // This always makes a new button and stores it through the reference. Callers check for null
    // first, so each member is built only once.
    member = new platform::Button(platform::Button::Type::Custom);
    member->setTitle(title);
    member->setTitleFont(platform::Font::systemFont(14));
    member->setCornerRadius(5);
    member->setClipsToBounds(true);
    return member;
}

platform::Button *UserGuideAuthorizationTipView::disagreeButton()
{
    if (!m_disagreeButton) {
        panelButton(m_disagreeButton, QStringLiteral("不同意"));
        const QColor grey = colorWithHexString(QStringLiteral("#CCCCCC"));
        m_disagreeButton->setTitleColor(grey);
        m_disagreeButton->setBorderWidth(0.5);
        m_disagreeButton->setBorderColor(grey);
        // Nothing from the pop-up is captured, because ending the application does not touch this
        // view.
        m_disagreeButton->addAction([] { DeclinedConsent::endApplication(); });
    }
    return m_disagreeButton;
}

platform::Button *UserGuideAuthorizationTipView::agreeButton()
{
    if (!m_agreeButton) {
        panelButton(m_agreeButton, QStringLiteral("同意并继续"));
        m_agreeButton->setTitleColor(colorWithHexString(QStringLiteral("#FFFFFF")));
        m_agreeButton->setBackgroundColor(colorWithHexString(QStringLiteral("#39CB85")));
        // The pointer is guarded: if the pop-up is gone by the time the button fires, the key is
        // still stored but onHide is skipped.
        QPointer<UserGuideAuthorizationTipView> self(this);
        m_agreeButton->addAction([self] {
            // This is the key the guide checks in viewDidLoad, so once it is accepted the pop-up
            // is not laid over the guide again.
            platform::UserDefaults::standard()->setBool(true, storedKey());
            if (self)
                self->onHide();
        });
    }
    return m_agreeButton;
}

void UserGuideAuthorizationTipView::createSubviews()
{
    const double s = screenScale();
    addSubview(centerView());
    centerView()->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(this);
        make.width().equalTo(kPanelWidth * s);
        // The height is fixed from panelHeight, which is worked out now from the texts' fitting
        // sizes, instead of growing with the content's constraints.
        make.height().equalTo(panelHeight(s));
    });
    centerView()->addSubview(titleLabel());
    titleLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(centerView()).offset(kTextInset * s);
        make.right().equalTo(centerView()).offset(-kTextInset * s);
        make.top().equalTo(centerView()).offset(kGap * s);
    });
    centerView()->addSubview(desLabel());
    desLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(titleLabel());
        make.top().equalTo(titleLabel()->mas_bottom()).offset(kGap * s);
    });
    centerView()->addSubview(protocolLabel());
    protocolLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(desLabel());
        make.top().equalTo(desLabel()->mas_bottom()).offset(kGap * s);
    });
    centerView()->addSubview(disagreeButton());
    disagreeButton()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(centerView()).offset(20 * s);
        // The two buttons split the panel at its centre. Each spans from 20 points inside its edge
        // to 10 points short of the middle, so on the 315-point panel each is 127.5 points wide
        // before scaling.
        make.right().equalTo(centerView()->mas_centerX()).offset(-10 * s);
        make.top().equalTo(protocolLabel()->mas_bottom()).offset(kGap * s);
        // Pinning both top and bottom makes the buttons take whatever height the fixed panel has
        // left.
        make.bottom().equalTo(centerView()).offset(-kGap * s);
    });
    centerView()->addSubview(agreeButton());
    agreeButton()->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(centerView()).offset(-20 * s);
        make.left().equalTo(centerView()->mas_centerX()).offset(10 * s);
        make.top().equalTo(protocolLabel()->mas_bottom()).offset(kGap * s);
        make.bottom().equalTo(centerView()).offset(-kGap * s);
    });
}

// The panel is as tall as its stacked content: the three texts at the panel's text width and
// the buttons' title height, with the gaps between and around them.
double UserGuideAuthorizationTipView::panelHeight(double scale)
{
    // The width is the panel less both insets, 315 - 32 = 283 points before scaling. A height of
    // 1e6 leaves the texts free to grow downwards.
    const QSizeF room((kPanelWidth - 2 * kTextInset) * scale, 1e6);
    // Five gaps: one above the title, three between the four stacked pieces and one under the
    // buttons.
    double height = 5 * kGap * scale;
    for (platform::View *text : {static_cast<platform::View *>(titleLabel()), static_cast<platform::View *>(desLabel()),
                                 static_cast<platform::View *>(protocolLabel())})
        height += text->sizeThatFits(room).height();
    // Only the agree button's natural height is added. Both buttons share it, since they are
    // pinned to the same top and bottom.
    return height + agreeButton()->intrinsicContentSize().height();
}

void UserGuideAuthorizationTipView::bindViewModel()
{
    m_loginViewModel = new LoginViewModel(this);
}

void UserGuideAuthorizationTipView::didSelectLink(platform::LinkLabel *, const QString &address)
{
    // With no controller there is nowhere to present the page, so the tap is ignored.
    if (vc())
        AgreementPage::openLink(vc(), m_loginViewModel, address);
}
