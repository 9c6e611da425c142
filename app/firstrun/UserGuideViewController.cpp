/*
 * Runs the first-launch guide as a controller whose view holds a full-screen paging scroll view of
 * pictures. loadView builds the root view and the scroll view. viewDidLoad sizes the root to the
 * main screen, adds the pages and the skip button, and lays the consent pop-up over them unless
 * its key is stored. Both buttons call finish, which fades the root out. Only when the fade
 * completes does it remove and free the view and set the launched mark. The controller's lifetime
 * is tied to the destruction of its view.
 */
#include "app/firstrun/UserGuideViewController.h"

#include "app/ui/UIViewFrame.h"
#include "app/firstrun/UserGuideAuthorizationTipView.h"
#include "app/ui/ScreenScale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

using platform::ConstraintMaker;
using ContentMode = platform::ImageView::ContentMode;

namespace {

constexpr int kPageCount = 3;
constexpr double kFadeDuration = 0.3;
const QString kLaunchedKey = QStringLiteral("launched");
const QString kConsentKey = QStringLiteral("UserGuideAuthorizationTip");

// The status area of the key window: 44 points on the tall screens, 20 on the others.
double keyWindowStatusArea()
{
    const QSizeF size = keyWindowSize();
    // Both sides are checked, so a landscape size matches as well.
    for (const double side : {size.width(), size.height()}) {
        if (side == 812 || side == 896)
            return 44;
    }
    return 20;
}

platform::Button *guideButton(const QString &title, double fontSize)
{
    auto *button = new platform::Button(platform::Button::Type::Custom);
    button->setTitle(title);
    button->setTitleFont(platform::Font::systemFont(fontSize));
    return button;
}

} // namespace

UserGuideViewController::UserGuideViewController(QObject *parent)
    : platform::ViewController(parent)
{
}

bool UserGuideViewController::shouldShowWelcomeViewController()
{
    return !platform::UserDefaults::standard()->boolForKey(kLaunchedKey);
}

UserGuideViewController::PictureSet UserGuideViewController::pictureSet(const QSize &modeSize)
{
    // This set alone is matched on the full size, not on height only, and is drawn top-aligned
    // instead of fitted.
    if (modeSize == QSize(640, 960))
        return {QStringLiteral("user_guide_4_%d.png"), ContentMode::Top, QStringLiteral("我是iPhone4")};
    struct Row { int height; const char *name; const char *log; };
    static const Row rows[] = {
        {1136, "5", "我是iPhone5"},       {2208, "6P", "我是iPhone6plus"},
        {2436, "X", "我是iPhoneX"},       {2688, "XMax", "我是iPhoneXSMax"},
        {1792, "XR", "我是iPhoneXR"},     {2340, "12Mini", "我是iPhone12Mini"},
        {2532, "12", "我是iPhone12"},     {2778, "12Max", "我是iPhone12ProMax"},
    };
    for (const Row &row : rows) {
        // Only the height is compared, and the first matching row wins. For a height of 2436 the
        // format becomes user_guide_X_%d.png.
        if (modeSize.height() == row.height)
            return {QStringLiteral("user_guide_%1_%d.png").arg(QLatin1String(row.name)), ContentMode::ScaleAspectFit,
                    QString::fromUtf8(row.log)};
    }
    // Any other height falls back to the 6 set, with an empty log text, so nothing is logged.
    return {QStringLiteral("user_guide_6_%d.png"), ContentMode::ScaleAspectFit, QString()};
}

void UserGuideViewController::loadView()
{
    // The guide brings its own paging scroll view, covering its view.
    auto *root = new platform::View(platform::Screen::mainScreen().bounds());
    root->setBackgroundColor(Qt::white);
    m_scrollView = new platform::ScrollView(root->bounds());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    root->addSubview(m_scrollView);
    m_scrollView->makeConstraints([root](ConstraintMaker &make) { make.edges().equalTo(root); });
    setView(root);
}

void UserGuideViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const QRectF screen = platform::Screen::mainScreen().bounds();
    setWidth(view(), screen.width());
    setHeight(view(), screen.height());
    // The guide is drawn for a 375-point-wide screen and scaled by the main screen's width.
    const double scale = screen.width() / 375.0;
    addPages(scale);
    addSkipButton(scale);
    // The controller lives as long as its view.
    connect(view(), &QObject::destroyed, this, &QObject::deleteLater);
    if (!platform::UserDefaults::standard()->boolForKey(kConsentKey))
        UserGuideAuthorizationTipView::showInViewController(this);
}

void UserGuideViewController::addPages(double scale)
{
    const double pageWidth = width(view());
    const double pageHeight = height(view());
    platform::ImageView *lastPage = nullptr;
    for (int page = 1; page <= kPageCount; ++page) {
        // The set depends only on the screen mode, so every pass of the loop finds the same set
        // and logs its line again.
        const PictureSet set = pictureSet(platform::Screen::mainScreen().currentModeSize());
        if (!set.logText.isEmpty())
            platform::log(set.logText);
        auto *picture = new platform::ImageView(QRectF(0, 0, pageWidth, pageHeight));
        // Each picture accepts touches, which the start button placed on the last picture depends
        // on.
        picture->setUserInteractionEnabled(true);
        // The page number replaces %d; page 2 of the default set loads user_guide_6_2.png.
        picture->setImageNamed(QString(set.nameFormat).replace(QLatin1String("%d"), QString::number(page)));
        picture->setContentMode(set.contentMode);
        // Pages sit side by side one page width apart, so page 3 starts at twice the page width.
        setLeft(picture, (page - 1) * pageWidth);
        m_scrollView->addSubview(picture);
        lastPage = picture;
    }

    m_startButton = guideButton(QStringLiteral("立即体验"), 17);
    const QColor accent(255, 152, 122);
    m_startButton->setCornerRadius(4);
    m_startButton->setBorderWidth(0.5);
    m_startButton->setBorderColor(accent);
    m_startButton->setTitleColor(accent);
    lastPage->addSubview(m_startButton);
    m_startButton->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(lastPage);
        make.bottom().equalTo(lastPage).offset(-108 * scale);
        make.size().equalTo(QSizeF(140 * scale, 36 * scale));
    });
    m_startButton->addAction([this] { finish(); });

    // The width of three pages gives the paging its range; a content height of zero leaves nothing
    // to scroll vertically.
    m_scrollView->setContentSize(QSizeF(kPageCount * pageWidth, 0));
}

void UserGuideViewController::addSkipButton(double scale)
{
    m_skipButton = guideButton(QStringLiteral("跳过"), 12);
    m_skipButton->setCornerRadius(15);
    m_skipButton->setBackgroundColor(QColor::fromRgbF(0.8, 0.8, 0.8, 0.3));
    m_skipButton->setTitleColor(Qt::black);
    view()->addSubview(m_skipButton);
    // The skip button sits 5 scaled points under the status area. On a 375-point-wide screen with
    // a 20-point area, that is 25 points from the top.
    const double top = keyWindowStatusArea() + 5 * scale;
    m_skipButton->makeConstraints([&](ConstraintMaker &make) {
        make.right().equalTo(view()).offset(-20 * scale);
        make.top().equalTo(view()).offset(top);
        make.size().equalTo(QSizeF(60 * scale, 30 * scale));
    });
    m_skipButton->addAction([this] { finish(); });
}

void UserGuideViewController::finish()
{
    QPointer<UserGuideViewController> self(this);
    platform::View *guide = view();
    // self is guarded because the controller is freed once its view is destroyed, which may happen
    // before the fade ends.
    platform::Animation::animate(kFadeDuration, [guide] { guide->setAlpha(0); }, [self](bool finished) {
        // A fade taken over by another change of the guide's alpha leaves the guide as it is.
        if (!self || !self->isViewLoaded() || !finished)
            return;
        platform::View *guideView = self->view();
        // Freeing the view also frees the controller, through the destroyed connection made in
        // viewDidLoad.
        guideView->removeFromSuperview();
        guideView->deleteLater();
        platform::UserDefaults *defaults = platform::UserDefaults::standard();
        defaults->setBool(true, kLaunchedKey);
        // The mark is flushed at once, so the guide stays away even if the application ends right
        // afterwards.
        defaults->synchronize();
    });
}
