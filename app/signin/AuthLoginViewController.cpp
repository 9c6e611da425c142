/*
 * Builds the account-binding screen and runs its sign-in. viewDidLoad lays out the views first and
 * binds them only afterwards, so the fields and the button exist when SignInForm ties them to the
 * LoginViewModel. login checks the network, the filled fields and the agreement checkbox, then
 * runs the view model's login command. On success the school, city, province, account and password
 * are written to the shared LoginModel, and the screen dismisses itself once that model's isLogin
 * flag reads true.
 */
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/SignInControls.h"

#include "app/session/LoginModel.h"
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/web/AgreementPage.h"
#include "app/account/LoginViewModel.h"
#include "app/ui/ScreenScale.h"
#include "app/signin/SignInForm.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Observable.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QPointer>

using platform::ConstraintMaker;

AuthLoginViewController::AuthLoginViewController(QObject *parent)
    : ViewController(parent)
{
}

AuthLoginViewController::~AuthLoginViewController() = default;

void AuthLoginViewController::viewDidLoad()
{
    // The base class runs first. createSubviews must come before bindViewModel, which reads the
    // field and button pointers that createSubviews sets.
    ViewController::viewDidLoad();
    createSubviews();
    bindViewModel();
}

void AuthLoginViewController::createSubviews()
{
    const double s = screenScale();
    platform::View *root = view();
    root->setBackgroundColor(Qt::white);
    setTitle(QStringLiteral("账号绑定"));
    // The back item holds only a guarded pointer, so a tap after the screen is gone does nothing
    // instead of reaching a freed object.
    QPointer<AuthLoginViewController> self(this);
    setLeftItemWithImage(this, QStringLiteral("icon_back_btn_normal"), [self] {
        if (self)
            self->dismiss(true);
    });

    auto *arrow = SignInControls::imageView(QStringLiteral("auth_login_arrow.png"));
    auto *logo = SignInControls::imageView(QStringLiteral("auth_login_logo.png"));
    auto *wechat = SignInControls::imageView(QStringLiteral("login_wechat_icon.png"));
    m_caption = new platform::Label;
    m_caption->setText(QStringLiteral("登录Tavix-家长端并与微信绑定"));
    m_caption->setFont(platform::Font::systemFont(14));
    m_caption->setTextColor(colorWithHexString(QStringLiteral("#333333")));
    m_caption->setTextAlignment(platform::TextAlignment::Center);
    auto *accountIcon = SignInControls::imageView(QStringLiteral("icon_account.png"));
    m_accountField = SignInControls::field(QStringLiteral("请输入账号/手机号"), false);
    auto *line1 = SignInControls::line(QColor(228, 228, 228));
    auto *passwordIcon = SignInControls::imageView(QStringLiteral("icon_passWord.png"));
    m_passWordField = SignInControls::field(QStringLiteral("请输入密码"), true);
    auto *line2 = SignInControls::line(QColor(228, 228, 228));

    // The checkbox shows the unchecked image in the normal state and the checked one when
    // selected; this button is what login hands to the filled-in check.
    m_userInstructionsBtn = new platform::Button(platform::Button::Type::Custom);
    m_userInstructionsBtn->setImage(platform::Image::named(QStringLiteral("btn_login_unchecked")), platform::Control::Normal);
    m_userInstructionsBtn->setImage(platform::Image::named(QStringLiteral("btn_login_checked")), platform::Control::Selected);
    m_userInstructionsBtn->setBackgroundColor(Qt::transparent);
    m_userInstructionsBtn->setTitleFont(platform::Font::systemFont(12));
    m_userInstructionsBtn->setTitleColor(colorWithHexString(QStringLiteral("#25C17A")));
    m_userInstructionsBtn->setImageEdgeInsets(platform::EdgeInsets{0, -5, 0, 5});
    m_userInstructionsBtn->addAction([this] { checkUserInstructions(m_userInstructionsBtn); });

    // The line takes its own width with no edge on the right: on screens narrower than 375 points
    // its font shrinks with the layout, as on the sign-in screen, so that it ends inside the screen.
    m_userInstructionsLabel = AgreementPage::linkLabel(QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》"), this,
                                                       scaledFontSize(12));
    m_userInstructionsLabel->setHighlightedTextColor(colorWithHexString(QStringLiteral("#278BEA")));

    m_loginBtn = new platform::Button(platform::Button::Type::Custom);
    m_loginBtn->setTitle(QStringLiteral("登录"));
    m_loginBtn->setTitleColor(Qt::white);
    m_loginBtn->setBackgroundColor(ThemeNavigationController::themeColor());
    m_loginBtn->setCornerRadius(20 * s);

    // Every view is added before any constraint is made, because the constraints below tie each
    // view to the root or to its siblings.
    for (platform::View *subview :
         QList<platform::View *>{arrow, logo, wechat, m_caption, accountIcon, m_accountField, line1, passwordIcon,
                                 m_passWordField, line2, m_userInstructionsBtn, m_userInstructionsLabel, m_loginBtn})
        root->addSubview(subview);

    // The arrow anchors the top row: centered, 81 scaled points below the top. The logo and the
    // WeChat icon sit 26 scaled points to its left and right, vertically centered on it. With a
    // scale of 1 the 44-point logo ends 26 points left of the arrow's left edge.
    arrow->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(16 * s, 10 * s));
        make.centerX().equalTo(root);
        make.top().equalTo(root).offset(81 * s);
    });
    logo->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(44 * s, 44 * s));
        make.centerY().equalTo(arrow);
        make.right().equalTo(arrow->mas_left()).offset(-26 * s);
    });
    wechat->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(44 * s, 44 * s));
        make.centerY().equalTo(arrow);
        make.left().equalTo(arrow->mas_right()).offset(26 * s);
    });
    m_caption->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(arrow->mas_bottom()).offset(50 * s);
    });
    // Both input rows keep a 37.5-point scaled margin on each side. Each field starts 6 points
    // right of its 12-point icon and is centered on it, and each separator sits 15 points under
    // its icon. With a scale of 1 the account field starts at 37.5 + 12 + 6 = 55.5 points from the
    // left.
    accountIcon->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(12 * s, 14 * s));
        make.left().equalTo(root).offset(37.5 * s);
        make.top().equalTo(m_caption->mas_bottom()).offset(71 * s);
    });
    m_accountField->makeConstraints([&](ConstraintMaker &make) {
        make.height().equalTo(28 * s);
        make.left().equalTo(accountIcon->mas_right()).offset(6 * s);
        make.right().equalTo(root).offset(-37.5 * s);
        make.centerY().equalTo(accountIcon);
    });
    line1->makeConstraints([&](ConstraintMaker &make) {
        make.height().equalTo(0.5 * s);
        make.left().equalTo(root).offset(37.5 * s);
        make.right().equalTo(root).offset(-37.5 * s);
        make.top().equalTo(accountIcon->mas_bottom()).offset(15 * s);
    });
    passwordIcon->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(12 * s, 14 * s));
        make.left().equalTo(accountIcon);
        make.top().equalTo(line1->mas_bottom()).offset(29 * s);
    });
    m_passWordField->makeConstraints([&](ConstraintMaker &make) {
        make.height().equalTo(28 * s);
        make.left().equalTo(passwordIcon->mas_right()).offset(6 * s);
        make.right().equalTo(root).offset(-37.5 * s);
        make.centerY().equalTo(passwordIcon);
    });
    line2->makeConstraints([&](ConstraintMaker &make) {
        make.height().equalTo(0.5 * s);
        make.left().equalTo(root).offset(37.5 * s);
        make.right().equalTo(root).offset(-37.5 * s);
        make.top().equalTo(passwordIcon->mas_bottom()).offset(15 * s);
    });
    m_userInstructionsBtn->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(30 * s, 30 * s));
        make.left().equalTo(root).offset(37.5 * s);
        make.top().equalTo(line2->mas_bottom()).offset(15 * s);
    });
    m_userInstructionsLabel->makeConstraints([&](ConstraintMaker &make) {
        make.height().equalTo(30 * s);
        make.left().equalTo(m_userInstructionsBtn->mas_right());
        make.centerY().equalTo(m_userInstructionsBtn);
    });
    m_loginBtn->makeConstraints([&](ConstraintMaker &make) {
        make.size().equalTo(QSizeF(224 * s, 40 * s));
        make.centerX().equalTo(root);
        make.top().equalTo(m_userInstructionsLabel->mas_bottom()).offset(43 * s);
    });
}

void AuthLoginViewController::bindViewModel()
{
    // The observer dismisses without animation as soon as the shared login flag reads true; the
    // guarded pointer keeps a late notification from touching a freed screen.
    QPointer<AuthLoginViewController> self(this);
    platform::observe(LoginModel::sharedInstance(), QStringLiteral("isLogin"), this, [self](const QVariant &isLogin) {
        if (self && isLogin.toBool())
            self->dismiss(false);
    });
    // The view model reads the binding parameters only once, here, so setParams must be called
    // before the view loads; later changes do not reach it.
    m_loginViewModel = new LoginViewModel(this);
    m_loginViewModel->setAuthParams(m_params);
    SignInForm::bindFields(m_loginViewModel, m_accountField, m_passWordField);
    m_loginButtonCommand = SignInForm::bindLoginButton(m_loginBtn, this, [this] { login(); });
}

void AuthLoginViewController::login()
{
    // While a sign-in is running, further taps are ignored, so login never starts a second request
    // alongside the first.
    if (m_loginViewModel->loginCommand()->isExecuting())
        return;
    // Nothing happens unless the network is reachable and both fields and the agreement checkbox
    // pass SignInForm's check.
    if (!SignInForm::isReachable()
        || !SignInForm::isFilledIn(m_accountField->text(), m_passWordField->text(), m_userInstructionsBtn))
        return;
    view()->endEditing();
    SignInForm::showProgress(this);
    // The screen is dismissed while the sign-in finishes (the flag turns YES first); what is
    // stored afterwards is taken now.
    const QString school = m_school, city = m_city, provinces = m_provinces;
    const QString account = m_accountField->text(), password = m_passWordField->text();
    QPointer<AuthLoginViewController> self(this);
    // Only errors and completion are handled; the value callback is empty. Errors go to SignInForm
    // with the guarded pointer, which may already be null by then.
    m_loginViewModel->loginCommand()->execute(1).subscribe(
        this, {},
        [self](const platform::Error &error) { SignInForm::showFailure(self, error); },
        [self, school, city, provinces, account, password] {
            // The LoginModel writes run even after the screen is gone, since they use only the
            // captured copies; the fields are cleared and the progress is hidden only while the
            // screen still exists.
            LoginModel *login = LoginModel::sharedInstance();
            login->setSchool(school);
            login->setCity(city);
            login->setProvinces(provinces);
            login->setUserName(account);
            login->setPassword(password);
            if (!self)
                return;
            self->m_accountField->setText(QStringLiteral(""));
            self->m_passWordField->setText(QStringLiteral(""));
            SignInForm::hideProgress(self);
        });
}

void AuthLoginViewController::checkUserInstructions(platform::Button *sender)
{
    // Each tap flips the selected state, switching between the unchecked and checked images set in
    // createSubviews.
    sender->setSelected(!sender->isSelected());
}

void AuthLoginViewController::didSelectLink(platform::LinkLabel *, const QString &address)
{
    // Link taps on the agreement line are handed to AgreementPage together with the address and
    // the view model.
    AgreementPage::openLink(this, m_loginViewModel, address);
}
