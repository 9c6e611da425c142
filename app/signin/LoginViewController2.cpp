/*
 * Builds the sign-in screen in code, fills it from the stored sign-in state in LoginModel, and
 * drives sign-in through LoginViewModel's commands. viewDidLoad must run initSubviews, then
 * configLoginInfo, then bindViewModel, because the later steps use the controls the first one
 * makes. The school choice is shared state: m_siteCode, the school row's text, LoginModel's local
 * flag and RequestInterface's organization are kept in step by configLoginInfo, schoolChosen,
 * login and wechatLogin. WeChat sign-in runs as a request, then a reply notification handled by
 * WechatSignIn, which can lead to the binding screen through jumpToAuthVC. The two large vertical
 * gaps are recomputed before each layout pass so that the stack keeps clear of the bottom row.
 */
#include "app/signin/LoginViewController2.h"
#include "app/signin/SignInControls.h"

#include "app/splash/KOVASplashAdManager.h"
#include "app/session/LoginModel.h"
#include "app/ui/ProgressHUDMessage.h"
#include "app/portal/RequestInterface.h"
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/web/AgreementPage.h"
#include "app/signin/AlertView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/ChooseSchoolViewController.h"
#include "app/signin/LayoutPreparingView.h"
#include "app/account/LoginViewModel.h"
#include "app/ui/ScreenScale.h"
#include "app/signin/SignInForm.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/images/ImageLoader.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <algorithm>

using platform::ConstraintMaker;

namespace {

// Placeholder text of the school row; wechatLogin compares the row's text against it to tell that
// no school has been chosen yet.
const QString kChooseSchool = QStringLiteral("选择学校");
// Consent line shown beside the consent box; its agreement links reach didSelectLink through the
// link label's delegate.
const QString kConsentText = QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》");

// Text colour of the school row once it holds a chosen or stored school; the empty row uses a
// lighter grey instead.
QColor rowColor() { return QColor(102, 102, 102); }
// Colour of the three separator lines under the school, account and password rows.
QColor lineColor() { return QColor(228, 228, 228); }

// The two large gaps of the layout (above the school row and above the sign-in button), as a
// share of their scaled sizes. The stack from the logo down to the forgot-password button starts
// at fixed offsets and holds a title of one line or two, while the third-party row is anchored to
// the bottom. On a screen narrower than 375 points, and wherever the stack as given would reach
// that row, the gaps give way, down to 40 %, until the forgot-password button ends one caption gap
// (20w) above both the bottom picture and the third-party row. Elsewhere they are as given.
double stackGapShare(double width, double height, double titleHeight, double wechatBottom)
{
    // Every size is scaled to a 375-point-wide design, so w is 1 at width 375.
    const double w = width / 375;
    // The two gaps this function shares out: 95w above the school row and 100w above the sign-in
    // button.
    const double gaps = (95 + 100) * w;
    // Logo, title, the rows down to line 3, the sign-in button and the forgot-password button.
    const double rest = 107 + 42 * w + 17 + titleHeight + 115 * w + 40 * w + LoginViewController2::forgetPasswordGap(width)
                        + 12 * w;
    // Top of the bottom picture, which is 142w tall and pinned to the view's bottom.
    const double pictureTop = height - 142 * w;
    // Top of the third-party row: the button's bottom offset, the 38w button, the 20w gap and the
    // 14w caption. For example, at height 667 with w 1 and a wechatBottom of 20, this is 575.
    const double thirdRowTop = height - wechatBottom - (38 + 20 + 14) * w;
    // Full gaps need a width of at least 375 and a stack that ends above the third-party row. For
    // example, width 375 with a one-line title 23 high gives rest 377, and 377 + 195 = 572 fits
    // under 575, so the share is 1.
    if (width >= 375 && rest + gaps <= thirdRowTop)
        return 1;
    // Room left for both gaps above the higher of the two bottom obstacles, minus the 20w caption
    // gap. For example, a two-line title 46 high gives rest 400 and room 525 - 20 - 400 = 105.
    const double room = std::min(pictureTop, thirdRowTop) - 20 * w - rest;
    // Continuing the example, 105 / 195 gives a share of about 0.54. A tiny or negative room is
    // held at 0.4, so the gaps never shrink below 40 % even when the stack then overlaps.
    return std::clamp(room / gaps, 0.4, 1.0);
}

} // namespace

// Makes no controls here; they are built in viewDidLoad, after loadView has installed the view.
LoginViewController2::LoginViewController2(QObject *parent)
    : ViewController(parent)
{
}

LoginViewController2::~LoginViewController2() = default;

// Three widths give three gaps: 320 gives 19, exactly 375 gives 21 and 414 gives 23.
double LoginViewController2::forgetPasswordGap(double windowWidth)
{
    if (windowWidth < 375)
        return 19;
    return windowWidth == 375 ? 21 : 23;
}

// Only a display-mode height in the list gets the 34-point inset. A height of 1000, for example,
// gets 0.
double LoginViewController2::bottomInset(int displayModeHeight)
{
    static const QList<int> withHomeIndicator{2436, 1792, 2688, 2340, 2532, 2778, 2556, 2796};
    return withHomeIndicator.contains(displayModeHeight) ? 34 : 0;
}

bool LoginViewController2::marksLocal(const QVariant &isLocal)
{
    // Only a mark whose description is exactly "0" is not local. A mark of 1 or "1" is local.
    return platform::describe(isLocal) != QLatin1String("0");
}

void LoginViewController2::loadView()
{
    // The layout callback can fire after the controller is gone, so it captures a guarded pointer,
    // not this.
    QPointer<LoginViewController2> self(this);
    // The root view spans the main screen and calls fitStackGaps before its layout passes. That
    // callback may run before initSubviews, which fitStackGaps guards against.
    setView(new LayoutPreparingView(platform::Screen::mainScreen().bounds(), [self] {
        if (self)
            self->fitStackGaps();
    }));
}

void LoginViewController2::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Reachability is started here so that SignInForm::isReachable has state to report when login
    // is tapped.
    platform::Reachability::shared()->start();
    initSubviews();
    configLoginInfo();
    bindViewModel();
    auto *center = platform::NotificationCenter::defaultCenter();
    // Both observers are registered with this as the observer, and the lambdas capture this. The
    // WeChat reply reaches this screen only as a notification, never as a direct call from
    // WechatSignIn::sendRequest.
    center->addObserver(WechatSignIn::replyNotification(), this, [this](const platform::Notification &n) { wechatAuthCodeCallback(n); });
    center->addObserver(KOVASplashAdManager::finishNotification(), this, [this](const platform::Notification &) { splashAdShowFinish(); });
    // The jurisdiction notice is shown only until its stored key reads true.
    if (!platform::UserDefaults::standard()->boolForKey(JurisdictionNoticeView::storedKey()))
        JurisdictionNoticeView::showInViewController(this);
}

void LoginViewController2::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    setStatusBarColor(Qt::transparent);
}

void LoginViewController2::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Clears the consent box each time the screen appears, so consent has to be given again after
    // returning from another screen.
    m_userInstructionsBtn->setSelected(false);
}

void LoginViewController2::initSubviews()
{
    // Scale factor used for every size below; the offsets 107 and 17 and the forgot-password gap
    // are left unscaled.
    const double w = screenScale();
    platform::View *root = view();

    m_logo = SignInControls::imageView(QStringLiteral("logo.png"));
    m_titleLabel = new platform::Label;
    m_titleLabel->setText(QStringLiteral("Morvale"));
    m_titleLabel->setFont(platform::Font::boldSystemFont(19));
    m_titleLabel->setTextColor(Qt::black);
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    // Up to two lines, so a long school name from showLogo can make the title taller;
    // currentGapShare measures that height.
    m_titleLabel->setNumberOfLines(2);
    auto *schoolIcon = SignInControls::imageView(QStringLiteral("icon_chooseSchool.png"));
    m_schoolIcon = schoolIcon;
    m_chooseSchoolLabel = new platform::Label;
    m_chooseSchoolLabel->setText(kChooseSchool);
    m_chooseSchoolLabel->setFont(platform::Font::systemFont(14));
    m_chooseSchoolLabel->setTextColor(rowColor());
    m_chooseSchoolLabel->setUserInteractionEnabled(true);
    // The school row is a label, not a button, so tapping it needs user interaction enabled and a
    // tap gesture that opens chooseSchool.
    m_chooseSchoolLabel->addTapGesture([this] { chooseSchool(); });
    auto *arrow = SignInControls::imageView(QStringLiteral("icon_more.png"));
    auto *line1 = SignInControls::line(lineColor());
    auto *accountIcon = SignInControls::imageView(QStringLiteral("icon_account.png"));
    m_accountField = SignInControls::field(QStringLiteral("请输入账号/手机号"), false);
    auto *line2 = SignInControls::line(lineColor());
    auto *passwordIcon = SignInControls::imageView(QStringLiteral("icon_passWord.png"));
    m_passWordField = SignInControls::field(QStringLiteral("请输入密码"), true);
    auto *line3 = SignInControls::line(lineColor());
    m_line3 = line3;

    m_userInstructionsBtn = new platform::Button(platform::Button::Type::Custom);
    m_userInstructionsBtn->setImage(platform::Image::named(QStringLiteral("btn_login_unchecked")), platform::Control::Normal);
    m_userInstructionsBtn->setImage(platform::Image::named(QStringLiteral("btn_login_checked")), platform::Control::Selected);
    m_userInstructionsBtn->setBackgroundColor(Qt::transparent);
    m_userInstructionsBtn->setImageEdgeInsets(platform::EdgeInsets{0, -5, 0, 5});
    // Only flips the box; login and wechatLogin read its selected state as the user's consent.
    m_userInstructionsBtn->addAction([this] { checkUserInstructions(m_userInstructionsBtn); });

    // The label is created with this controller passed in, and its links are handled by
    // didSelectLink.
    m_userInstructionsLabel = AgreementPage::linkLabel(kConsentText, this, scaledFontSize(12));

    auto *bottomPicture = SignInControls::imageView(QStringLiteral("icon_bg"));
    bottomPicture->setObjectName(QStringLiteral("bottomPicture"));

    m_loginBtn = new platform::Button(platform::Button::Type::Custom);
    m_loginBtn->setTitle(QStringLiteral("登录"));
    m_loginBtn->setTitleColor(Qt::white);
    m_loginBtn->setBackgroundColor(ThemeNavigationController::themeColor());
    m_loginBtn->setCornerRadius(20 * w);

    m_forgetPwdBtn = new platform::Button(platform::Button::Type::Custom);
    m_forgetPwdBtn->setTitle(QStringLiteral("忘记密码"));
    m_forgetPwdBtn->setTitleColor(QColor(105, 105, 105));
    m_forgetPwdBtn->setTitleFont(platform::Font::systemFont(12));
    m_forgetPwdBtn->setBackgroundColor(Qt::transparent);
    m_forgetPwdBtn->addAction([this] { forgetPwd(); });

    m_wechatLoginBtn = new platform::Button(platform::Button::Type::Custom);
    m_wechatLoginBtn->setImage(platform::Image::named(QStringLiteral("login_wechat_icon")));
    m_wechatLoginBtn->setBackgroundColor(Qt::transparent);
    m_wechatLoginBtn->addAction([this] { wechatLogin(); });

    m_thirdLoginLabel = new platform::Label;
    m_thirdLoginLabel->setText(QStringLiteral("第三方账号登录"));
    m_thirdLoginLabel->setFont(platform::Font::systemFont(scaledFontSize(12)));
    m_thirdLoginLabel->setTextColor(colorWithHexString(QStringLiteral("#999999")));
    m_thirdLoginLabel->setTextAlignment(platform::TextAlignment::Center);
    m_leftlineView = SignInControls::line(colorWithHexString(QStringLiteral("#e4e4e4")));
    m_rightlineView = SignInControls::line(colorWithHexString(QStringLiteral("#e4e4e4")));

    // Every control is added to the root before any constraint is made, since the constraints
    // refer to the root and to sibling controls.
    for (platform::View *subview :
         QList<platform::View *>{m_logo, m_titleLabel, schoolIcon, m_chooseSchoolLabel, arrow, line1, accountIcon,
                                 m_accountField, line2, passwordIcon, m_passWordField, line3, m_userInstructionsBtn,
                                 m_userInstructionsLabel, bottomPicture, m_loginBtn, m_forgetPwdBtn, m_wechatLoginBtn,
                                 m_thirdLoginLabel, m_leftlineView, m_rightlineView})
        root->addSubview(subview);

    // These three values are read once here; afterwards only fitStackGaps changes the gaps,
    // through m_gapShare.
    const double gap = forgetPasswordGap(keyWindowWidth());
    const double bottom = wechatBottom();
    // Needs the title label to exist and hold its text, because the share depends on the title's
    // measured height. Storing it lets fitStackGaps skip passes in which nothing changed.
    m_gapShare = currentGapShare();
    const double gapShare = m_gapShare;

    m_logo->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(root).offset(107);
        make.size().equalTo(QSizeF(38 * w, 42 * w));
    });
    m_titleLabel->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(m_logo->mas_bottom()).offset(17);
        make.width().equalTo(200 * w);
    });
    schoolIcon->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(root).offset(37.5 * w);
        // First adjustable gap. fitStackGaps rewrites this same top constraint with a new share.
        make.top().equalTo(m_titleLabel->mas_bottom()).offset(95 * w * gapShare);
        make.size().equalTo(QSizeF(16 * w, 14 * w));
    });
    m_chooseSchoolLabel->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(schoolIcon->mas_right()).offset(6 * w);
        make.centerY().equalTo(schoolIcon);
        make.size().equalTo(QSizeF(267 * w, 28 * w));
    });
    line1->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(schoolIcon);
        make.top().equalTo(schoolIcon->mas_bottom()).offset(15 * w);
        // The line spans 300w; the arrow's right edge and the lengths of the two lower lines
        // follow it.
        make.size().equalTo(QSizeF(300 * w, 0.5 * w));
    });
    arrow->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(line1);
        make.centerY().equalTo(schoolIcon);
        make.size().equalTo(QSizeF(7 * w, 14 * w));
    });
    accountIcon->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(schoolIcon);
        // The account and password icons are spaced by fixed 29w steps from the school icon, not
        // from the lines, so the lines sit between the rows.
        make.top().equalTo(schoolIcon->mas_bottom()).offset(29 * w);
        make.size().equalTo(QSizeF(12 * w, 14 * w));
    });
    m_accountField->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(accountIcon->mas_right()).offset(12 * w);
        make.centerY().equalTo(accountIcon);
        make.size().equalTo(QSizeF(278 * w, 28 * w));
    });
    line2->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(line1);
        make.top().equalTo(m_accountField->mas_bottom()).offset(7.5 * w);
        make.width().height().equalTo(line1);
    });
    passwordIcon->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(schoolIcon);
        make.top().equalTo(accountIcon->mas_bottom()).offset(29 * w);
        make.size().equalTo(QSizeF(12 * w, 14 * w));
    });
    m_passWordField->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(passwordIcon->mas_right()).offset(12 * w);
        make.centerY().equalTo(passwordIcon);
        make.size().equalTo(QSizeF(278 * w, 28 * w));
    });
    line3->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(line1);
        make.top().equalTo(m_passWordField->mas_bottom()).offset(7.5 * w);
        make.width().height().equalTo(line1);
    });
    m_userInstructionsBtn->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(line1);
        make.top().equalTo(line3->mas_bottom()).offset(7.5 * w);
        make.size().equalTo(QSizeF(20 * w, 20 * w));
    });
    m_userInstructionsLabel->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(m_userInstructionsBtn->mas_right());
        make.centerY().equalTo(m_userInstructionsBtn);
        // No width is set, so the label takes the width its link text needs.
        make.height().equalTo(30 * w);
    });
    bottomPicture->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(root).offset(8 * w);
        make.width().equalTo(root).offset(-16 * w);
        make.bottom().equalTo(root);
        make.height().equalTo(142 * w);
    });
    m_loginBtn->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(line3->mas_bottom()).offset(100 * w * gapShare);
        make.size().equalTo(QSizeF(224 * w, 40 * w));
    });
    m_forgetPwdBtn->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(m_loginBtn->mas_bottom()).offset(gap);
        make.size().equalTo(QSizeF(100 * w, 12 * w));
    });
    m_wechatLoginBtn->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        // Pinned to the bottom through wechatBottom, which includes any home-indicator inset. The
        // caption and the two side lines hang from this button.
        make.bottom().equalTo(root).offset(-bottom);
        make.size().equalTo(QSizeF(38 * w, 38 * w));
    });
    m_thirdLoginLabel->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.bottom().equalTo(m_wechatLoginBtn->mas_top()).offset(-20 * w);
        make.size().equalTo(QSizeF(100 * w, 14 * w));
    });
    m_leftlineView->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(root).offset(37.5 * w);
        // The side lines stretch from the 37.5w margins to the caption's edges, so their lengths
        // follow the caption's 100w width.
        make.right().equalTo(m_thirdLoginLabel->mas_left());
        make.centerY().equalTo(m_thirdLoginLabel);
        make.height().equalTo(0.5 * w);
    });
    m_rightlineView->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(m_thirdLoginLabel->mas_right());
        make.right().equalTo(root).offset(-37.5 * w);
        make.centerY().equalTo(m_thirdLoginLabel);
        make.height().equalTo(0.5 * w);
    });
}

double LoginViewController2::wechatBottom() const
{
    const double w = screenScale();
    // The inset plus 20w is then multiplied by w again. For example, at w 1 with no inset this
    // gives 20; with the 34 inset it gives 54.
    return (bottomInset(platform::Screen::mainScreen().currentModeSize().height()) + 20 * w) * w;
}

double LoginViewController2::currentGapShare() const
{
    // Measures the title at its constrained 200w width with open height, so a one-line title and a
    // two-line title give different shares.
    const double titleHeight = m_titleLabel->sizeThatFits(QSizeF(200 * screenScale(), 0)).height();
    return stackGapShare(keyWindowWidth(), keyWindowHeight(), titleHeight, wechatBottom());
}

void LoginViewController2::fitStackGaps()
{
    // The layout callback from loadView can arrive before initSubviews has made the controls;
    // without them there is nothing to update.
    if (!m_schoolIcon)
        return;
    const double share = currentGapShare();
    // Most layout passes leave the share unchanged, and this skip avoids rewriting constraints on
    // every pass.
    if (qFuzzyCompare(share, m_gapShare))
        return;
    m_gapShare = share;
    const double w = screenScale();
    // Only the two top offsets change; every other constraint keeps the values from initSubviews.
    m_schoolIcon->updateConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(m_titleLabel->mas_bottom()).offset(95 * w * share);
    });
    m_loginBtn->updateConstraints([&](ConstraintMaker &make) {
        make.top().equalTo(m_line3->mas_bottom()).offset(100 * w * share);
    });
}

void LoginViewController2::configLoginInfo()
{
    LoginModel *login = LoginModel::sharedInstance();
    const QString school = login->school();
    // A stored school shows as chosen. Otherwise the placeholder stays in the lighter grey.
    if (!school.isEmpty()) {
        m_chooseSchoolLabel->setText(school);
        m_chooseSchoolLabel->setTextColor(rowColor());
    } else {
        m_chooseSchoolLabel->setTextColor(colorWithHexString(QStringLiteral("#CCCCCC")));
    }
    // The stored flag decides whether the WeChat row is shown before any school is chosen on this
    // screen.
    setWechatControlsHidden(login->isHiddenWechatLogin());
    // The stored site code counts as a chosen school, so login can proceed without the list being
    // opened.
    m_siteCode = login->siteCode();
    RequestInterface::setOrganization(login->siteCode());
}

void LoginViewController2::bindViewModel()
{
    // The view model is parented to this controller and is made only after initSubviews, because
    // the bindings below attach it to the fields and the sign-in button.
    m_loginViewModel = new LoginViewModel(this);
    SignInForm::bindFields(m_loginViewModel, m_accountField, m_passWordField);
    // The returned command is kept for the button binding; tapping the button runs login.
    m_loginButtonCommand = SignInForm::bindLoginButton(m_loginBtn, this, [this] { login(); });
}

void LoginViewController2::setWechatControlsHidden(bool hidden)
{
    for (platform::View *control : {static_cast<platform::View *>(m_thirdLoginLabel), m_leftlineView, m_rightlineView,
                                    static_cast<platform::View *>(m_wechatLoginBtn)})
        control->setHidden(hidden);
}

void LoginViewController2::login()
{
    // One sign-in at a time; the overlay normally keeps a second tap away.
    if (m_loginViewModel->loginCommand()->isExecuting())
        return;
    // Each early return below leaves the screen as it is. The messages for an unreachable network,
    // empty fields or missing consent come from SignInForm, not from here.
    if (!SignInForm::isReachable())
        return;
    if (m_siteCode.isEmpty()) {
        showError(QStringLiteral("请选择学校"));
        return;
    }
    // Set again from m_siteCode right before the request, so it uses the school shown on this
    // screen.
    RequestInterface::setOrganization(m_siteCode);
    if (!SignInForm::isFilledIn(m_accountField->text(), m_passWordField->text(), m_userInstructionsBtn))
        return;
    // Closes the keyboard before the progress overlay covers the form.
    view()->endEditing();
    SignInForm::showProgress(this);
    QPointer<LoginViewController2> self(this);
    // The value callback is empty; only an error or completion changes the screen.
    m_loginViewModel->loginCommand()->execute(m_isPatriarch).subscribe(
        this, {},
        [self](const platform::Error &error) { SignInForm::showFailure(self, error); },
        [self] {
            if (!self)
                return;
            // On completion the typed credentials and the school row's text are stored. The
            // WeChat-hidden flag copies the local flag, so the next launch hides the WeChat row
            // for a local school.
            LoginModel *login = LoginModel::sharedInstance();
            login->setUserName(self->m_accountField->text());
            login->setPassword(self->m_passWordField->text());
            login->setSchool(self->m_chooseSchoolLabel->text());
            login->setIsHiddenWechatLogin(login->isLocal());
            // The fields are cleared only after their values have been stored above.
            self->m_accountField->setText(QStringLiteral(""));
            self->m_passWordField->setText(QStringLiteral(""));
            SignInForm::hideProgress(self);
        });
}

void LoginViewController2::chooseSchool()
{
    auto *list = new ChooseSchoolViewController;
    QPointer<LoginViewController2> self(this);
    // The list reports the chosen school through this block. A guarded pointer keeps a late choice
    // from reaching a destroyed screen.
    list->setSelectedCellBlock([self](const QString &aName, const QString &aSiteCode, const QVariant &isLocal,
                                      const QString &url, const QString &url_kp, const QString &site_id) {
        if (self)
            self->schoolChosen(aName, aSiteCode, isLocal, url, url_kp, site_id);
    });
    present(new ThemeNavigationController(list), false);
}

void LoginViewController2::schoolChosen(const QString &aName, const QString &aSiteCode, const QVariant &isLocal,
                                        const QString &url, const QString &url_kp, const QString &site_id)
{
    m_siteCode = aSiteCode;
    showSchool(aName);
    LoginModel *login = LoginModel::sharedInstance();
    // The local flag is saved first because the WeChat row and the local URLs both depend on it.
    login->setIsLocal(marksLocal(isLocal));
    // A school on its own deployment offers no WeChat sign-in.
    setWechatControlsHidden(login->isLocal());
    // The local URLs are written only for a local school; for any other school they are left as
    // they are.
    if (login->isLocal()) {
        login->setLocalUrl(url);
        login->setLocalUrlKp(url_kp);
    }
    QPointer<LoginViewController2> self(this);
    // Fetches the school's settings by its site id; the reply goes to showLogo unless the screen
    // is gone.
    m_loginViewModel->logoCommand()->execute(site_id).subscribe(this, [self](const QVariant &data) {
        if (self)
            self->showLogo(data);
    });
}

void LoginViewController2::showSchool(const QString &name)
{
    m_chooseSchoolLabel->setText(name);
    // An empty name returns the row to the lighter placeholder grey; any other name uses the row
    // colour.
    m_chooseSchoolLabel->setTextColor(name.isEmpty() ? colorWithHexString(QStringLiteral("#CCCCCC")) : rowColor());
}

void LoginViewController2::showLogo(const QVariant &data)
{
    // Only a dictionary reply is used. Anything else is logged and leaves the logo and title as
    // they are.
    if (!platform::isDictionary(data)) {
        platform::log(QStringLiteral("LoginViewController2: a school logo reply that is no dictionary was ignored"));
        return;
    }
    const QVariantMap setting = data.toMap();
    const QString logo = setting.value(QStringLiteral("h5_logo")).toString();
    if (!logo.isEmpty()) {
        // A value that does not start with "http" gets "https:" in front, so a value beginning
        // with "//" becomes an https address.
        const QString address = logo.startsWith(QLatin1String("http")) ? logo : QStringLiteral("https:%1").arg(logo);
        QPointer<platform::ImageView> target(m_logo);
        // Shows the bundled logo.png while loading. The guarded target skips the update if the
        // image view has been destroyed.
        platform::ImageLoader::shared()->loadImage(m_logo, address, platform::Image::named(QStringLiteral("logo.png")),
                                                   [target](const QImage &image) {
                                                       if (target)
                                                           target->setImage(image);
                                                   });
    }
    const QString name = setting.value(QStringLiteral("name")).toString();
    // A new name can change the title's line count, and the next layout pass adjusts the gaps
    // through fitStackGaps.
    if (!name.isEmpty())
        m_titleLabel->setText(name);
}

void LoginViewController2::forgetPwd()
{
    // The close block below only removes the previous notice from the view, so it is deleted here
    // before a new one is made.
    if (m_alertView)
        m_alertView->deleteLater();
    const QRectF screen = platform::Screen::mainScreen().bounds();
    // The notice covers the whole screen, using the main screen's size at origin 0, 0.
    m_alertView = new AlertView(QRectF(0, 0, screen.width(), screen.height()));
    QPointer<LoginViewController2> self(this);
    m_alertView->setCloseBlock([self] {
        if (self && self->m_alertView)
            self->m_alertView->removeFromSuperview();
    });
    view()->addSubview(m_alertView);
}

void LoginViewController2::wechatLogin()
{
    // Both checks are needed: a site code can come from storage while the row still shows the
    // placeholder, or the reverse.
    if (m_siteCode.isEmpty() || m_chooseSchoolLabel->text() == kChooseSchool) {
        showError(QStringLiteral("请先选择学校"));
        return;
    }
    // Unlike login, this path checks only consent, not the account and password fields.
    if (!SignInForm::hasConsent(m_userInstructionsBtn))
        return;
    RequestInterface::setOrganization(m_siteCode);
    // The view model stores the school's name so the reply handling can use it after WeChat
    // answers.
    m_loginViewModel->setSchool(m_chooseSchoolLabel->text());
    m_wechatSignIn.sendRequest();
}

void LoginViewController2::wechatAuthCodeCallback(const platform::Notification &notification)
{
    QPointer<LoginViewController2> self(this);
    // The patriarch flag is passed as 0 or 1. The binding screen opens only through the block,
    // which WechatSignIn calls for an identity that is not yet bound.
    m_wechatSignIn.handleReply(notification, m_loginViewModel, int(m_isPatriarch), this, [self](const QVariant &params) {
        if (self)
            self->jumpToAuthVC(params);
    });
}

void LoginViewController2::jumpToAuthVC(const QVariant &params)
{
    auto *binding = new AuthLoginViewController;
    binding->setParams(params);
    // The binding screen gets the school's name from the row, matching what wechatLogin gave the
    // view model.
    binding->setSchool(m_chooseSchoolLabel->text());
    present(new ThemeNavigationController(binding), true);
}

void LoginViewController2::checkUserInstructions(platform::Button *sender)
{
    sender->setSelected(!sender->isSelected());
}

void LoginViewController2::didSelectLink(platform::LinkLabel *, const QString &address)
{
    // Opening the agreement pages is left to AgreementPage, which also gets the view model; the
    // label argument is not used.
    AgreementPage::openLink(this, m_loginViewModel, address);
}

void LoginViewController2::splashAdShowFinish()
{
    // With no pending message this does nothing, so later finish notifications show nothing.
    if (m_message.isEmpty())
        return;
    showError(m_message, view());
    // Cleared after showing, so the message appears only once.
    m_message = QStringLiteral("");
}
