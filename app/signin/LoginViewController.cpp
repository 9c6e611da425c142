/*
 * Drives the school sign-in screen. A layout registered under the class name builds the views;
 * loadView finds them by object name and wires field editing and the consent box. viewDidLoad then
 * styles them, binds the view model, fetches the province–city–school tree and listens for the
 * WeChat reply and the end of the splash ad. Picking a province and city, then a school of that
 * city, sets the request organization and the local addresses on the shared LoginModel. Sign-in,
 * activation and WeChat sign-in all stop while that organization is empty, and a successful
 * sign-in stores the shown region, school and credentials on LoginModel.
 */
#include "app/signin/LoginViewController.h"

#include "app/config/AppConfig.h"
#include "app/splash/KOVASplashAdManager.h"
#include "app/session/LoginModel.h"
#include "app/ui/NSStringUtility.h"
#include "app/ui/ProgressHUDMessage.h"
#include "app/portal/RequestInterface.h"
#include "app/ui/UIColorExtension.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/ui/UIViewFrame.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/web/AgreementPage.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/account/LoginViewModel.h"
#include "app/signin/SchoolModel.h"
#include "app/ui/ScreenScale.h"
#include "app/signin/SignInControls.h"
#include "app/signin/SignInForm.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AddressPickerSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/StringPickerSheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewControllerClasses.h"

#include <algorithm>

using platform::ConstraintMaker;

namespace {

// Shown when the account fields, activation or WeChat sign-in are used before a school has set the
// organization.
const QString kChooseSchoolFirst = QStringLiteral("请先选择学校");
// Keys of the region tree: each province and city node has a name, and its children hold cities
// or, under a city, the school dictionaries.
const QString kName = QStringLiteral("name");
const QString kChildren = QStringLiteral("children");

// A framed row of the layout with its text field and, for the pickers, an arrow.
platform::View *layoutRow(const QString &rowName, platform::TextField *field, bool arrow)
{
    const double w = screenScale();
    auto *row = new platform::View;
    row->setObjectName(rowName);
    row->setBackgroundColor(Qt::white);
    row->addSubview(field);
    field->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(row).offset(10 * w);
        // With an arrow the field stops 24 scaled points from the right, so it clears the 7-point
        // icon inset 10 points: at scale 1 the icon spans 17 to 10 points from the edge and the
        // field ends at 24.
        make.right().equalTo(row).offset(-(arrow ? 24 : 10) * w);
        make.centerY().equalTo(row);
        make.height().equalTo(30 * w);
    });
    if (arrow) {
        auto *icon = SignInControls::imageView(QStringLiteral("icon_more.png"));
        row->addSubview(icon);
        icon->makeConstraints([&](ConstraintMaker &make) {
            make.right().equalTo(row).offset(-10 * w);
            make.centerY().equalTo(row);
            make.size().equalTo(QSizeF(7 * w, 14 * w));
        });
    }
    return row;
}

platform::TextField *layoutField(const QString &name, bool secure)
{
    // The object name is what loadView later finds the field by, so it must match the member
    // lookups there.
    platform::TextField *field = SignInControls::field(QString(), secure);
    field->setObjectName(name);
    return field;
}

platform::Button *layoutButton(const QString &name, const QString &title, const QColor &background)
{
    auto *button = new platform::Button(platform::Button::Type::Custom);
    button->setObjectName(name);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    // Disabled titles are white at alpha 150, so the login button dims while the view model
    // reports it disabled.
    button->setTitleColor(QColor(255, 255, 255, 150), platform::Control::Disabled);
    button->setTitleFont(platform::Font::systemFont(16));
    button->setBackgroundColor(background);
    return button;
}

// The scale of the layout's vertical gaps: that of the width, except on a screen narrower than
// 375 points that is also shorter than the 812 points the layout is drawn for, where the gaps
// follow the height, so that the WeChat row made in code stays on the screen.
double layoutGapScale()
{
    const double w = screenScale();
    // At w = 0.85 on a window 667 points tall, 667 / 812 ≈ 0.82 is smaller and becomes the gap
    // scale; at w = 1.1 the width factor is used as is; when the height ratio exceeds w, w is
    // kept.
    return w < 1 ? std::min(w, keyWindowHeight() / 812) : w;
}

// The layout "LoginViewController": logo and title, the province and city rows side by side,
// the school row, the account box with both fields, the consent box, the sign-in and activation
// buttons and the hint above the WeChat row.
QList<QObject *> buildLoginLayout()
{
    // Sizes follow w and vertical gaps follow g, so on a short narrow screen the rows keep their
    // size while the space between them shrinks.
    const double w = screenScale();
    const double g = layoutGapScale();
    auto *root = new platform::View;
    root->setBackgroundColor(Qt::white);

    auto *logo = SignInControls::imageView(QStringLiteral("logo.png"));
    auto *title = new platform::Label;
    title->setText(QStringLiteral("Morvale"));
    title->setFont(platform::Font::boldSystemFont(19));
    title->setTextAlignment(platform::TextAlignment::Center);
    auto *provinces = layoutRow(QStringLiteral("provincesBg"), layoutField(QStringLiteral("provincesTextField"), false), true);
    auto *city = layoutRow(QStringLiteral("cityBg"), layoutField(QStringLiteral("cityTextField"), false), true);
    auto *school = layoutRow(QStringLiteral("schoolBg"), layoutField(QStringLiteral("schoolTextField"), false), true);
    auto *account = new platform::View;
    account->setObjectName(QStringLiteral("accountBg"));
    account->setBackgroundColor(Qt::white);
    platform::TextField *username = layoutField(QStringLiteral("usernameTextField"), false);
    platform::TextField *password = layoutField(QStringLiteral("passwordTextField"), true);
    platform::View *divider = SignInControls::line(colorWithHexString(QStringLiteral("CCCCCC")));
    // The account box stacks username, a hairline divider and password, framed later as one row by
    // configUI.
    for (platform::View *view : {static_cast<platform::View *>(username), divider, static_cast<platform::View *>(password)})
        account->addSubview(view);

    auto *consent = new platform::Button(platform::Button::Type::Custom);
    consent->setObjectName(QStringLiteral("userInstructionsBtn"));
    consent->setImage(platform::Image::named(QStringLiteral("btn_login_unchecked")), platform::Control::Normal);
    consent->setImage(platform::Image::named(QStringLiteral("btn_login_checked")), platform::Control::Selected);
    auto *consentText = new platform::Button(platform::Button::Type::Custom);
    consentText->setObjectName(QStringLiteral("userInstructionsLabel"));
    consentText->setTitle(QStringLiteral("我已阅读并同意"));
    consentText->setTitleColor(QColor(102, 102, 102));
    consentText->setTitleFont(platform::Font::systemFont(12));
    const QColor green = ThemeNavigationController::themeColor();
    platform::Button *login = layoutButton(QStringLiteral("loginBtn"), QStringLiteral("登录"), green);
    platform::Button *activate = layoutButton(QStringLiteral("activateBtn"), QStringLiteral("账号激活"), QColor(255, 160, 0));
    auto *tip = new platform::Label;
    tip->setObjectName(QStringLiteral("tipLab"));
    tip->setText(QStringLiteral("请先选择省市和学校，再输入账号密码"));
    tip->setFont(platform::Font::systemFont(12));
    tip->setTextColor(colorWithHexString(QStringLiteral("#999999")));
    tip->setTextAlignment(platform::TextAlignment::Center);

    // Every view joins root before any constraint is made; the constraints below relate siblings
    // to each other and to root.
    for (platform::View *view : QList<platform::View *>{logo, title, provinces, city, school, account, consent,
                                                        consentText, login, activate, tip})
        root->addSubview(view);

    logo->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(root).offset(80 * g);
        make.size().equalTo(QSizeF(38 * w, 42 * w));
    });
    title->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(logo->mas_bottom()).offset(12 * g);
        make.width().equalTo(200 * w);
    });
    provinces->makeConstraints([&](ConstraintMaker &make) {
        // The province and city rows share a top and size and are pinned 37.5 scaled points in
        // from opposite sides; at scale 1 in a root 375 points wide, the two 145-point rows leave
        // a 10-point gap.
        make.left().equalTo(root).offset(37.5 * w);
        make.top().equalTo(title->mas_bottom()).offset(40 * g);
        make.size().equalTo(QSizeF(145 * w, 40 * w));
    });
    city->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(root).offset(-37.5 * w);
        make.top().equalTo(provinces);
        make.size().equalTo(provinces);
    });
    school->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(provinces);
        make.top().equalTo(provinces->mas_bottom()).offset(12 * g);
        make.size().equalTo(QSizeF(300 * w, 40 * w));
    });
    account->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(provinces);
        make.top().equalTo(school->mas_bottom()).offset(12 * g);
        make.size().equalTo(QSizeF(300 * w, 81 * w));
    });
    username->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(account).offset(10 * w);
        make.right().equalTo(account).offset(-10 * w);
        make.top().equalTo(account).offset(5 * w);
        make.height().equalTo(30 * w);
    });
    divider->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(account);
        make.centerY().equalTo(account);
        // The divider stays half a point thick at any scale; the 30-point fields sit 5 points from
        // the box's top and bottom, leaving 11 points between them in the 81-point box.
        make.height().equalTo(0.5);
    });
    password->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(username);
        make.bottom().equalTo(account).offset(-5 * w);
        make.height().equalTo(30 * w);
    });
    consent->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(account);
        make.top().equalTo(account->mas_bottom()).offset(12 * g);
        make.size().equalTo(QSizeF(20 * w, 20 * w));
    });
    consentText->makeConstraints([&](ConstraintMaker &make) {
        // This 10-point offset is not scaled, unlike the box's own size.
        make.left().equalTo(consent->mas_right()).offset(10);
        make.centerY().equalTo(consent);
        make.size().equalTo(QSizeF(90 * w, 20 * w));
    });
    login->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(consent->mas_bottom()).offset(24 * g);
        make.size().equalTo(QSizeF(300 * w, 44 * w));
    });
    activate->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(login->mas_bottom()).offset(12 * g);
        make.size().equalTo(login);
    });
    tip->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(activate->mas_bottom()).offset(12 * g);
        make.size().equalTo(QSizeF(300 * w, 14 * w));
    });
    // Only root is returned; every other view is reached through it by object name.
    return {root};
}

// Runs during static initialisation of this file, so the layout is registered before any
// LoginViewController method here can run and load its view.
[[maybe_unused]] const bool kLayoutRegistered = [] {
    platform::Nib::registerNib(QStringLiteral("LoginViewController"), buildLoginLayout);
    return true;
}();

} // namespace

LoginViewController::LoginViewController(QObject *parent)
    : ViewController(parent)
{
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::loadView()
{
    // The layout is looked up by the runtime class name; with no layout under that name, the base
    // loadView runs and none of the lookups below happen.
    platform::View *root = loadFromNIBNamed<platform::View>(QString::fromLatin1(metaObject()->className()));
    if (!root) {
        ViewController::loadView();
        return;
    }
    // Each member is found by the object name buildLoginLayout gave its view; renaming a view
    // there leaves the matching member null.
    m_provincesBg = root->findChild<platform::View *>(QStringLiteral("provincesBg"));
    m_cityBg = root->findChild<platform::View *>(QStringLiteral("cityBg"));
    m_schoolBg = root->findChild<platform::View *>(QStringLiteral("schoolBg"));
    m_accountBg = root->findChild<platform::View *>(QStringLiteral("accountBg"));
    m_provincesTextField = root->findChild<platform::TextField *>(QStringLiteral("provincesTextField"));
    m_cityTextField = root->findChild<platform::TextField *>(QStringLiteral("cityTextField"));
    m_schoolTextField = root->findChild<platform::TextField *>(QStringLiteral("schoolTextField"));
    m_usernameTextField = root->findChild<platform::TextField *>(QStringLiteral("usernameTextField"));
    m_passwordTextField = root->findChild<platform::TextField *>(QStringLiteral("passwordTextField"));
    m_userInstructionsBtn = root->findChild<platform::Button *>(QStringLiteral("userInstructionsBtn"));
    m_userInstructionsLabel = root->findChild<platform::Button *>(QStringLiteral("userInstructionsLabel"));
    m_loginBtn = root->findChild<platform::Button *>(QStringLiteral("loginBtn"));
    m_activateBtn = root->findChild<platform::Button *>(QStringLiteral("activateBtn"));
    m_tipLab = root->findChild<platform::Label *>(QStringLiteral("tipLab"));
    // The layout's connections: the fields ask this screen before editing, the check box's tap.
    for (platform::TextField *field : {m_provincesTextField.data(), m_cityTextField.data(), m_schoolTextField.data(),
                                       m_usernameTextField.data(), m_passwordTextField.data()}) {
        // The field is held weakly, so a callback arriving after the field is destroyed answers
        // false; the answer decides whether editing starts.
        QPointer<platform::TextField> weak(field);
        field->setShouldBeginEditing([this, weak] { return weak && textFieldShouldBeginEditing(weak); });
    }
    // Taps toggle the check box's selected state, which is the consent the sign-in checks read.
    m_userInstructionsBtn->addAction([this] { checkUserInstructions(m_userInstructionsBtn); });
    setView(root);
}

void LoginViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    platform::Reachability::shared()->start();
    // configUI needs the views found by loadView and anchors the WeChat row to the tip label;
    // bindViewModel then binds the fields it filled, and getSchoolData shows its overlay over the
    // finished view.
    configUI();
    bindViewModel();
    getSchoolData();
    auto *center = platform::NotificationCenter::defaultCenter();
    // Both observers are registered with this screen as observer; the WeChat reply is passed on
    // whole to wechatAuthCodeCallback.
    center->addObserver(WechatSignIn::replyNotification(), this,
                        [this](const platform::Notification &n) { wechatAuthCodeCallback(n); });
    center->addObserver(KOVASplashAdManager::finishNotification(), this,
                        [this](const platform::Notification &) { splashAdShowFinish(); });
    // The jurisdiction notice appears on each load until the flag under its stored key is true.
    if (!platform::UserDefaults::standard()->boolForKey(JurisdictionNoticeView::storedKey()))
        JurisdictionNoticeView::showInViewController(this);
}

void LoginViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    setStatusBarColor(Qt::transparent);
}

void LoginViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Consent is given again on every appearance.
    m_userInstructionsBtn->setSelected(false);
}

void LoginViewController::configUI()
{
    // The three picker rows and the account box get the same thin grey frame and rounded corners.
    for (platform::View *row : {m_provincesBg.data(), m_cityBg.data(), m_schoolBg.data(), m_accountBg.data()}) {
        row->setCornerRadius(3);
        row->setBorderColor(colorWithHexString(QStringLiteral("CCCCCC")));
        row->setBorderWidth(0.5);
    }
    m_loginBtn->setCornerRadius(3);
    m_loginBtn->setClipsToBounds(true);

    LoginModel *login = LoginModel::sharedInstance();
    // The last successful sign-in's province, city and school are shown again, and the stored site
    // code becomes the request organization, so a returning user can sign in without picking
    // again.
    m_provincesTextField->setText(login->provinces());
    m_cityTextField->setText(login->city());
    m_schoolTextField->setText(login->school());
    setAttributedPlaceholder(m_provincesTextField, QStringLiteral("选择省份"));
    setAttributedPlaceholder(m_cityTextField, QStringLiteral("选择城市"));
    setAttributedPlaceholder(m_schoolTextField, QStringLiteral("选择学校"));
    setAttributedPlaceholder(m_usernameTextField, QStringLiteral("账号\\手机号码"));
    setAttributedPlaceholder(m_passwordTextField, QStringLiteral("请输入密码"));
    RequestInterface::setOrganization(login->siteCode());

    // The consent text button stays in the layout but hidden; the agreement link label takes its
    // place beside the check box.
    m_activateBtn->setHidden(true);
    m_userInstructionsLabel->setHidden(true);

    platform::View *root = view();
    root->addSubview(protocolLabel());
    // protocolLabel returns its cached label, so this is the same object that was just added to
    // root.
    protocolLabel()->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(m_userInstructionsBtn->mas_right()).offset(10);
        make.centerY().equalTo(m_userInstructionsBtn.data());
    });
    makeWechatRow();
}

void LoginViewController::makeWechatRow()
{
    const double w = screenScale();
    platform::View *root = view();
    // The row is built in code below the tip label; its gaps scale with w, not with the layout's
    // gap scale.
    m_wechatRowLabel = new platform::Label;
    m_wechatRowLabel->setText(QStringLiteral("第三方账号登录"));
    m_wechatRowLabel->setTextAlignment(platform::TextAlignment::Center);
    m_wechatRowLabel->setTextColor(colorWithHexString(QStringLiteral("#999999")));
    m_wechatRowLabel->setFont(platform::Font::systemFont(scaledFontSize(12)));
    m_leftLine = SignInControls::line(colorWithHexString(QStringLiteral("#e4e4e4")));
    m_rightLine = SignInControls::line(colorWithHexString(QStringLiteral("#e4e4e4")));
    m_wechatButton = new platform::Button(platform::Button::Type::Custom);
    m_wechatButton->setBackgroundColor(Qt::transparent);
    m_wechatButton->setImage(platform::Image::named(QStringLiteral("login_wechat_icon")));
    m_wechatButton->setTitleColor(QColor(105, 105, 105));
    m_wechatButton->addAction([this] { wechatLogin(); });
    for (platform::View *view : {static_cast<platform::View *>(m_wechatRowLabel), m_leftLine, m_rightLine,
                                 static_cast<platform::View *>(m_wechatButton)})
        root->addSubview(view);

    m_wechatRowLabel->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(m_tipLab->mas_bottom()).offset(30 * w);
        make.size().equalTo(QSizeF(100 * w, 14 * w));
    });
    // Each line runs from a margin of 37.5 scaled points to the near side of the centred label, so
    // the lines grow or shrink with the screen width.
    m_leftLine->makeConstraints([&](ConstraintMaker &make) {
        make.centerY().equalTo(m_wechatRowLabel);
        make.left().equalTo(root).offset(37.5 * w);
        make.right().equalTo(m_wechatRowLabel->mas_left());
        make.height().equalTo(0.5 * w);
    });
    m_rightLine->makeConstraints([&](ConstraintMaker &make) {
        make.centerY().equalTo(m_wechatRowLabel);
        make.left().equalTo(m_wechatRowLabel->mas_right());
        make.right().equalTo(root).offset(-37.5 * w);
        make.height().equalTo(0.5 * w);
    });
    m_wechatButton->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(m_wechatRowLabel->mas_bottom()).offset(30 * w);
        make.size().equalTo(QSizeF(44 * w, 44 * w));
    });
}

platform::LinkLabel *LoginViewController::protocolLabel()
{
    // Created once and cached; this screen is passed as its owner, and link taps come back through
    // didSelectLink.
    if (m_protocolLabel)
        return m_protocolLabel;
    m_protocolLabel = AgreementPage::linkLabel(QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》"), this,
                                               scaledFontSize(12));
    m_protocolLabel->setHighlightedTextColor(colorWithHexString(QStringLiteral("#278BEA")));
    return m_protocolLabel;
}

bool LoginViewController::marksLocal(const QVariant &is_local)
{
    // Missing and null marks count as not local; any other value counts when its integer value is
    // non-zero, so 1 gives true and 0 gives false.
    if (platform::isNil(is_local) || platform::isNull(is_local))
        return false;
    return platform::integerValue(is_local) != 0;
}

void LoginViewController::setAttributedPlaceholder(platform::TextField *field, const QString &text)
{
    // Typed text is black while the placeholder is light grey in the field's own font, so both
    // appear the same size.
    field->setTextColor(Qt::black);
    field->setPlaceholder(text);
    field->setPlaceholderColor(colorWithHexString(QStringLiteral("CCCCCC")));
    field->setPlaceholderFont(field->font());
}

void LoginViewController::bindViewModel()
{
    m_loginViewModel = new LoginViewModel(this);
    SignInForm::bindFields(m_loginViewModel, m_usernameTextField, m_passwordTextField);
    QPointer<platform::Button> loginBtn(m_loginBtn);
    // The login button follows the view model's enable signal; the weak pointer keeps a late
    // signal from touching a destroyed button.
    m_loginViewModel->loginEnableSignal().subscribe(m_loginBtn, [loginBtn](const QVariant &enabled) {
        if (loginBtn)
            loginBtn->setEnabled(platform::boolValue(enabled));
    });
    // Taps are routed through controlEvents; the activation button stays hidden by configUI but is
    // wired all the same.
    platform::controlEvents(m_loginBtn.data(), &platform::Control::tapped).subscribe(this, [this](const QVariant &) {
        login();
    });
    platform::controlEvents(m_activateBtn.data(), &platform::Control::tapped).subscribe(this, [this](const QVariant &) {
        activate();
    });
}

void LoginViewController::getSchoolData()
{
    // Both trees are cleared first, so until a good reply arrives the province and city fields
    // trigger a new fetch instead of opening an empty picker.
    m_dataArr.clear();
    m_totalDataArr.clear();
    showMessage(QStringLiteral("获取省市学校数据"), view());
    QPointer<LoginViewController> self(this);
    // The reply's error detail is ignored; the weak pointer drops a reply that arrives after this
    // screen is gone.
    RequestInterface::getSchoolDataWithResponse(
        [self](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo>) {
            if (self)
                self->treeReceived(status, data);
        });
}

void LoginViewController::treeReceived(qint32 status, const QVariant &data)
{
    // The progress overlay is hidden on every reply, whether it succeeds or fails.
    hideHUDForView(view());
    if (status != 200) {
        showError(QStringLiteral("获取省市学校失败！"));
        return;
    }
    if (!platform::isArray(data)) {
        platform::log(QStringLiteral("LoginViewController: a region tree that is no array was refused"));
        showError(QStringLiteral("获取省市学校失败！"));
        return;
    }
    // m_totalDataArr keeps the raw tree for school lookups, while m_dataArr mirrors only the
    // province and city names for the picker, each id being the node's position: the third
    // province gets "2" and its first city "0".
    m_totalDataArr = data.toList();
    for (const QVariant &province : std::as_const(m_totalDataArr)) {
        const QVariantMap provinceMap = province.toMap();
        platform::AddressPickerRecord record{provinceMap.value(kName).toString(),
                                             QString::number(m_dataArr.size()), {}};
        for (const QVariant &city : provinceMap.value(kChildren).toList())
            record.children.append({city.toMap().value(kName).toString(), QString::number(record.children.size()), {}});
        m_dataArr.append(record);
    }
}

bool LoginViewController::textFieldShouldBeginEditing(platform::TextField *field)
{
    // The province and city fields never enter editing; a tap opens the picker, or refetches while
    // the tree is empty.
    if (field == m_provincesTextField || field == m_cityTextField) {
        if (m_dataArr.isEmpty())
            getSchoolData();
        else
            setCity();
        return false;
    }
    if (field == m_schoolTextField) {
        // Only the province text is checked; an empty city simply finds no schools.
        if (m_provincesTextField->text().isEmpty())
            showError(QStringLiteral("请先选择省市"));
        else
            setSchool();
        return false;
    }
    // Only the account fields reach here; they may be edited only once a school has set the
    // organization.
    if (RequestInterface::getCurrentOrganization().isEmpty()) {
        showError(kChooseSchoolFirst);
        return false;
    }
    return true;
}

void LoginViewController::setCity()
{
    // Opening the picker clears the school and the organization at once, so even a cancelled pick
    // leaves no school chosen and blocks sign-in until one is picked again.
    m_schoolTextField->setText(QStringLiteral(""));
    RequestInterface::setOrganization(QStringLiteral(""));
    platform::AddressPickerSheet *picker = platform::AddressPickerSheet::shared();
    picker->setNumberOfColumns(2);
    picker->setData(m_dataArr);
    const QString shownProvince = m_provincesTextField->text();
    const QString shownCity = m_cityTextField->text();
    // The picker opens on the shown pair written as province-city, or on a fixed default pair when
    // either field is empty.
    const QString selection = !shownProvince.isEmpty() && !shownCity.isEmpty()
                                  ? QStringLiteral("%1-%2").arg(shownProvince, shownCity)
                                  : QStringLiteral("北京-北京");
    QPointer<LoginViewController> self(this);
    picker->show(selection, false, QStringLiteral("选择省市"), QStringLiteral("取消"), QStringLiteral("确定"),
                 [self](const QString &chosen) {
                     if (!self)
                         return;
                     // The picker answers with the pair joined by '-'; a missing part comes back
                     // empty from value(), finds no schools and is refused below.
                     const QStringList parts = chosen.split(QLatin1Char('-'));
                     const QString province = parts.value(0);
                     const QString city = parts.value(1);
                     // A region whose city has no schools keeps the picker open with an error;
                     // only a region that has schools hides it and fills both fields.
                     if (!self->checkIsinvalidData(province, city)) {
                         showError(QStringLiteral("您所选的地区没入驻学校，请确认选择的地区是否错误?"));
                         return;
                     }
                     platform::AddressPickerSheet::shared()->hide(true);
                     self->m_provincesTextField->setText(province);
                     self->m_cityTextField->setText(city);
                 });
}

QVariantList LoginViewController::schoolsOf(const QString &province, const QString &city) const
{
    // Returns the first entry whose name matches, or an empty map; an unknown province therefore
    // gives an empty city and then an empty school list.
    const auto firstNamed = [](const QVariantList &list, const QString &name) -> QVariantMap {
        for (const QVariant &entry : list) {
            const QVariantMap map = entry.toMap();
            if (map.value(kName).toString() == name)
                return map;
        }
        return {};
    };
    const QVariantMap provinceMap = firstNamed(m_totalDataArr, province);
    const QVariantMap cityMap = firstNamed(provinceMap.value(kChildren).toList(), city);
    return cityMap.value(kChildren).toList();
}

bool LoginViewController::checkIsinvalidData(const QString &province, const QString &city) const
{
    // True when the province and city name a city with at least one school in the fetched tree.
    return !schoolsOf(province, city).isEmpty();
}

void LoginViewController::setSchool()
{
    const QVariantList schools = schoolsOf(m_provincesTextField->text(), m_cityTextField->text());
    QStringList names;
    // Names keep the tree's order; an entry without full_name contributes an empty name.
    for (const QVariant &school : schools)
        names.append(school.toMap().value(QStringLiteral("full_name")).toString());
    QPointer<LoginViewController> self(this);
    platform::StringPickerSheet::show(QStringLiteral("选择学校"), names, 1, QStringLiteral("取消"), QStringLiteral("确定"),
                                      [self, schools](const QString &chosen, qint64) {
                                          if (self)
                                              self->schoolChosen(chosen, schools);
                                      });
}

void LoginViewController::schoolChosen(const QString &name, const QVariantList &schools)
{
    // The field shows the chosen name even when no entry matches it; the organization and local
    // settings then stay unchanged.
    m_schoolTextField->setText(name);
    for (const QVariant &entry : schools) {
        // The first school whose full name equals the chosen text is used, and the loop ends
        // there.
        const SchoolModel school = SchoolModel::initWithDictionary(entry);
        if (school.full_name.toString() != name)
            continue;
        // A null address clears the stored one.
        const auto address = [](const QVariant &value) { return platform::isNull(value) ? QString() : value.toString(); };
        RequestInterface::setOrganization(school.site_code.toString());
        LoginModel *login = LoginModel::sharedInstance();
        // The local mark and both addresses are stored on the shared LoginModel as soon as the
        // school is chosen, before any sign-in.
        login->setIsLocal(marksLocal(school.is_local));
        login->setLocalUrl(address(school.url));
        login->setLocalUrlKp(address(school.url_kp));
        return;
    }
}

void LoginViewController::login()
{
    // The checks run in order: reachability, organization, then filled fields and consent, and
    // each one stops the sign-in on failure.
    if (!SignInForm::isReachable())
        return;
    if (RequestInterface::getCurrentOrganization().isEmpty()) {
        showError(QStringLiteral("请选择学校"));
        return;
    }
    if (!SignInForm::isFilledIn(trim(m_usernameTextField->text()), trim(m_passwordTextField->text()),
                                m_userInstructionsBtn))
        return;
    // One sign-in at a time; the overlay normally keeps a second tap away.
    if (m_loginViewModel->loginCommand()->isExecuting())
        return;
    // Editing ends before the overlay appears, so the keyboard is gone while the request runs.
    view()->endEditing();
    showMessage(QStringLiteral("登录中"), view());
    QPointer<LoginViewController> self(this);
    // Completion without an error stores the entered credentials and the shown region and school,
    // which configUI shows next time, then empties both fields and hides the overlay.
    m_loginViewModel->loginCommand()->execute(m_isPatriarch).subscribe(
        this, {},
        [self](const platform::Error &error) {
            // A not-enabled error is dropped; any other error hides the overlay and shows the view
            // model's message for it.
            if (!self || platform::Command::isNotEnabledError(error))
                return;
            hideHUDForView(self->view());
            showError(LoginViewModel::messageOf(error), self->view());
        },
        [self] {
            if (!self)
                return;
            LoginModel *login = LoginModel::sharedInstance();
            login->setUserName(self->m_usernameTextField->text());
            login->setPassword(self->m_passwordTextField->text());
            login->setProvinces(self->m_provincesTextField->text());
            login->setCity(self->m_cityTextField->text());
            login->setSchool(self->m_schoolTextField->text());
            self->m_usernameTextField->setText(QStringLiteral(""));
            self->m_passwordTextField->setText(QStringLiteral(""));
            hideHUDForView(self->view());
        });
}

void LoginViewController::activate()
{
    if (RequestInterface::getCurrentOrganization().isEmpty()) {
        showError(kChooseSchoolFirst);
        return;
    }
    // Only the parent's activation screen exists in this application.
    const QString className = m_isPatriarch ? QStringLiteral("PActivateViewController")
                                            : QStringLiteral("STActivateViewController");
    // The screen is made from its class name; when none is made or there is no navigation
    // controller, nothing is pushed and any made screen is deleted.
    platform::ViewController *screen = platform::ViewControllerClasses::make(className);
    if (screen && navigationController())
        navigationController()->pushViewController(screen, true);
    else
        delete screen;
}

void LoginViewController::wechatLogin()
{
    if (RequestInterface::getCurrentOrganization().isEmpty()) {
        showError(kChooseSchoolFirst);
        return;
    }
    // Unlike login, this path checks only consent, not the account fields, before asking for a
    // WeChat code.
    if (!SignInForm::hasConsent(m_userInstructionsBtn))
        return;
    // The view model takes the region and school as shown before the request goes out.
    m_loginViewModel->setSchool(m_schoolTextField->text());
    m_loginViewModel->setProvinces(m_provincesTextField->text());
    m_loginViewModel->setCity(m_cityTextField->text());
    m_wechatSignIn.sendRequest();
}

void LoginViewController::wechatAuthCodeCallback(const platform::Notification &notification)
{
    QPointer<LoginViewController> self(this);
    // The reply is handled together with the view model; when it yields parameters, the binding
    // screen opens with them.
    m_wechatSignIn.handleReply(notification, m_loginViewModel, 1, this, [self](const QVariant &params) {
        if (self)
            self->jumpToAuthVC(params);
    });
}

void LoginViewController::jumpToAuthVC(const QVariant &params)
{
    // The binding screen takes the reply's parameters and the region and school as shown, and is
    // presented modally inside its own themed navigation controller.
    auto *binding = new AuthLoginViewController;
    binding->setParams(params);
    binding->setCity(m_cityTextField->text());
    binding->setProvinces(m_provincesTextField->text());
    binding->setSchool(m_schoolTextField->text());
    present(new ThemeNavigationController(binding), true);
}

void LoginViewController::checkUserInstructions(platform::Button *sender)
{
    // The toggled state is the consent the sign-in and WeChat checks read; viewDidAppear resets
    // it.
    sender->setSelected(!sender->isSelected());
}

void LoginViewController::didSelectLink(platform::LinkLabel *, const QString &address)
{
    // Only the privacy and agreement addresses open a page; any other address is ignored.
    if (address == AgreementPage::privacyAddress())
        AgreementPage::presentAddress(this, AppConfig::privacyPageURL(), QStringLiteral("隐私政策"));
    else if (address == AgreementPage::protocolAddress())
        AgreementPage::presentAddress(this, AppConfig::userAgreementPageURL(), QStringLiteral("用户协议"));
}

void LoginViewController::splashAdShowFinish()
{
    // A held message is shown once after the splash ad ends, then cleared, so a later finish shows
    // nothing.
    if (m_message.isEmpty())
        return;
    showError(m_message, view());
    m_message = QStringLiteral("");
}
