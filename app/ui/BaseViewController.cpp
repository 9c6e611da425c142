/*
 * Base screen with a light background, white navigation titles, a left back button and a lazily
 * loaded full-screen error view. viewDidLoad sets these up, and back dismisses or pops depending
 * on the navigation stack. The error view sits in a guarded pointer, and this controller deletes
 * it only while it is outside any view hierarchy.
 */
#include "app/ui/BaseViewController.h"

#include "app/ui/ErrorView.h"
#include "app/ui/UIViewFrame.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"

using platform::Button;

BaseViewController::BaseViewController(QObject *parent)
    : ViewController(parent)
{
}

BaseViewController::~BaseViewController()
{
    // A detached error view has no superview to go with, so the controller deletes it; one still
    // in a hierarchy is not deleted here.
    if (m_errorView && !m_errorView->superview())
        delete m_errorView.data();
}

void BaseViewController::setErrorView(ErrorView *view)
{
    // Setting the same view again returns early, so it is neither deleted nor reassigned.
    if (m_errorView == view)
        return;
    if (m_errorView && !m_errorView->superview())
        delete m_errorView.data();
    m_errorView = view;
}

void BaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(240, 247, 253));
    confitNavTitle();
    platform::NavigationController *navigation = navigationController();
    // Example: the root of a navigation stack that is not presented gets no back button; a pushed
    // or presented screen does.
    const bool firstOfStack = navigation && !navigation->viewControllers().isEmpty()
        && navigation->viewControllers().constFirst() == this;
    if (!(firstOfStack && !presentingViewController()))
        setupBackItem();
}

void BaseViewController::confitNavTitle()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    platform::TextAttributes attributes;
    attributes.foregroundColor = Qt::white;
    navigation->navigationBar()->setTitleTextAttributes(attributes);
}

void BaseViewController::setupBackItem()
{
    QPointer<BaseViewController> self(this);
    // The action holds a guarded pointer, so a tap after the screen is gone does nothing.
    setButtonWithImgName(QStringLiteral("set_btn_return"), QString(), QString(),
                         [self] { if (self) self->back(); }, true);
}

void BaseViewController::back()
{
    platform::NavigationController *navigation = navigationController();
    // With no navigation controller, or only one screen on its stack, the screen dismisses itself.
    // Otherwise it pops without animation.
    if (!navigation || navigation->viewControllers().size() < 2)
        dismiss(true);
    else
        navigation->popViewController(false);
}

Button *BaseViewController::setButtonWithImgName(const QString &imgName, const QString &overlayImgName,
                                                 const QString &title, const std::function<void()> &action,
                                                 bool isLeft)
{
    auto *button = new Button(Button::Type::Custom);
    resetButton(button, imgName, QString(), overlayImgName, title);
    // The insets shift the content 20 points toward the side of the bar the button sits on.
    button->setContentEdgeInsets(isLeft ? platform::EdgeInsets{0, -20, 0, 20}
                                        : platform::EdgeInsets{0, 20, 0, -20});
    // An empty action adds no handler, so the button only shows.
    if (action)
        button->addAction(action);
    auto *item = new platform::BarButtonItem(button);
    if (isLeft)
        navigationItem()->setLeftBarButtonItem(item);
    else
        navigationItem()->setRightBarButtonItem(item);
    return button;
}

Button *BaseViewController::resetButton(Button *button, const QString &img, const QString &highlightImg,
                                        const QString &overlayImgName, const QString &title)
{
    Q_UNUSED(overlayImgName);
    // The frame is a fixed 40 by 40 and the overlay name is ignored. A highlighted image is set
    // only when its name is non-empty and the image loads.
    button->setFrame(QRectF(0, 0, 40, 40));
    button->setTitle(title, platform::Control::Normal);
    button->setTitleColor(platform::kGrayColor, platform::Control::Highlighted);
    button->setImage(platform::Image::named(img), platform::Control::Normal);
    button->setTitleFont(platform::Font::systemFont(16));
    const QImage highlighted = highlightImg.isEmpty() ? QImage() : platform::Image::named(highlightImg);
    if (!highlighted.isNull())
        button->setImage(highlighted, platform::Control::Highlighted);
    return button;
}

void BaseViewController::showErrorView()
{
    // The error view is loaded from the nib once and then reused. If loading fails, nothing shows.
    if (!m_errorView) {
        ErrorView *loaded = loadFromNIB<ErrorView>();
        if (!loaded)
            return;
        const QRectF screen = platform::Screen::mainScreen().bounds();
        setWidth(loaded, screen.width());
        setHeight(loaded, screen.height());
        // The refresh button only hides the error view, through errorViewButtonDidPress.
        if (Button *refresh = loaded->refreshBtn()) {
            QPointer<BaseViewController> self(this);
            refresh->addAction([self] { if (self) self->errorViewButtonDidPress(); });
        }
        m_errorView = loaded;
    }
    view()->addSubview(m_errorView);
    m_errorView->setAlpha(1);
    QPointer<ErrorView> errorView = m_errorView;
    platform::Animation::animate(0.1, [errorView] { if (errorView) errorView->setAlpha(1); });
}

void BaseViewController::hideErrorView()
{
    if (m_errorView)
        m_errorView->removeFromSuperview();
}

void BaseViewController::errorViewButtonDidPress()
{
    hideErrorView();
}
