/*
 * Implements view controllers: lazy view loading, a tree of parent and child controllers, and
 * modal presentation with appearance callbacks. A presentation runs from the top ancestor, which
 * records the presented controller in m_presented while that controller points back through
 * m_presenting; a top ancestor presents one controller at a time. present() and dismissPresented()
 * slide the presented view up from, or down past, the window's bottom edge. They bracket that
 * slide with beginAppearanceTransition() and endAppearanceTransition(), which fan out to
 * appearance children and ignore repeated calls. The destructor clears the back pointers that
 * other controllers hold to this one.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The duration of both the present and the dismiss animations.
constexpr double kPresentationDuration = 0.3;

// Automatic becomes PageSheet when the configured system major version is 13 or later, and
// FullScreen otherwise; explicit styles pass through unchanged.
ModalPresentationStyle resolved(ModalPresentationStyle style)
{
    if (style != ModalPresentationStyle::Automatic)
        return style;
    return Configuration::instance().systemMajorVersion() >= 13 ? ModalPresentationStyle::PageSheet
                                                                : ModalPresentationStyle::FullScreen;
}

bool coversPresenter(ModalPresentationStyle style)
{
    style = resolved(style);
    // Only these two styles hide the presenter, so only they make the presenter disappear and
    // reappear.
    return style == ModalPresentationStyle::FullScreen
        || style == ModalPresentationStyle::CurrentContext;
}

QRectF presentedFrame(ModalPresentationStyle style, const QRectF &bounds)
{
    style = resolved(style);
    if (style == ModalPresentationStyle::PageSheet || style == ModalPresentationStyle::FormSheet) {
        // A card below the status area, leaving a strip of the presenter in sight.
        const double top = Screen::mainScreen().statusBarHeight() + 10;
        // Example: bounds 0,0 390x844 with a status bar height of 47 give top 57 and a card at
        // 0,57 390x787.
        return QRectF(bounds.x(), bounds.y() + top, bounds.width(), bounds.height() - top);
    }
    return bounds;
}

} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Each link is cleared only when it points back at this controller.
    if (m_presented && m_presented->m_presenting == this)
        m_presented->m_presenting = nullptr;
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    for (ViewController *child : std::as_const(m_children)) {
        if (child)
            child->m_parent = nullptr;
    }
    if (m_parent)
        m_parent->m_children.removeAll(this);
    // A view still in a hierarchy belongs to that hierarchy.
    if (m_view && !m_view->superview())
        delete m_view.data();
}

Window *ViewController::hostWindow() const { return m_hostWindow.data(); }

void ViewController::setHostWindow(Window *window) { m_hostWindow = window; }

View *ViewController::view()
{
    // The first call runs loadView(), falls back to a screen-sized View if an override set none,
    // then runs viewDidLoad(). m_view is already set by then, so calling view() inside
    // viewDidLoad() does not recurse.
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(new View(Screen::mainScreen().bounds()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(View *view)
{
    m_view = view;
}

void ViewController::loadView()
{
    setView(new View(Screen::mainScreen().bounds()));
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    // Also creates the navigation item if it does not exist yet.
    navigationItem()->setTitle(title);
}

NavigationItem *ViewController::navigationItem()
{
    // Created on demand and parented to this controller, so Qt deletes it with the controller.
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

NavigationController *ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller is never its own navigationController().
    for (ViewController *c = m_parent; c; c = c->m_parent) {
        if (auto *nav = qobject_cast<NavigationController *>(c))
            return nav;
    }
    return nullptr;
}

void ViewController::addChildViewController(ViewController *child)
{
    // A child that already belongs here is left alone; one under another parent is first removed
    // from that parent's list.
    if (!child || child == this || child->m_parent == this)
        return;
    child->removeFromParentViewController();
    child->m_parent = this;
    m_children.append(child);
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    m_parent->m_children.removeAll(this);
    m_parent = nullptr;
}

ViewController *ViewController::topAncestor()
{
    ViewController *c = this;
    while (c->m_parent)
        c = c->m_parent;
    return c;
}

ViewController *ViewController::presentingViewController() const
{
    // Checks this controller and then its parents, so a child inside a presented container reports
    // the container's presenter.
    for (const ViewController *c = this; c; c = c->m_parent) {
        if (c->m_presenting)
            return c->m_presenting;
    }
    return nullptr;
}

Window *ViewController::windowForPresentation()
{
    // Prefers the window that the loaded view lies in, then the host window, then the
    // application's key window. Reading m_view directly avoids loading the view.
    if (m_view && m_view->window())
        return m_view->window();
    if (m_hostWindow)
        return m_hostWindow;
    return Application::shared()->keyWindow();
}

void ViewController::present(ViewController *controller, bool animated,
                             const std::function<void()> &completion)
{
    if (!controller || controller == this)
        return;
    // The top ancestor presents, so a child inside a container presents on behalf of the whole
    // container.
    ViewController *presenter = topAncestor();
    if (presenter->m_presented) {
        log(QStringLiteral("ViewController: refused a presentation while one is shown"));
        return;
    }
    // A controller that is already presented or embedded as a child is refused.
    if (controller->m_presenting || controller->m_parent) {
        log(QStringLiteral("ViewController: refused to present a controller that is already shown"));
        return;
    }
    Window *window = presenter->windowForPresentation();
    if (!window) {
        log(QStringLiteral("ViewController: refused a presentation outside any window"));
        return;
    }
    // A controller without a QObject owner is adopted by the presenter and marked, so
    // finishDismissal() deletes it later.
    if (!controller->parent()) {
        controller->setParent(presenter);
        controller->m_adoptedByPresenter = true;
    }
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->m_beingPresented = true;

    // covers and shown are fixed here and captured by finish, so the end calls match the begin
    // calls. In a hidden window, no appearance callbacks run at all.
    const bool covers = coversPresenter(controller->m_presentationStyle);
    const bool shown = !window->isHidden();
    if (shown && covers)
        presenter->beginAppearanceTransition(false, animated);
    View *view = controller->view();
    const QRectF target = presentedFrame(controller->m_presentationStyle, window->bounds());
    if (shown)
        controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);

    // QPointers let finish skip a controller that was destroyed during the animation.
    QPointer<ViewController> self(presenter), presented(controller);
    auto finish = [self, presented, covers, shown, completion] {
        if (presented) {
            presented->m_beingPresented = false;
            if (shown)
                presented->endAppearanceTransition();
        }
        if (self && covers && shown)
            self->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated) {
        // The view starts one window height lower and slides up to the target. Example: in an
        // 844-high window, a page sheet with target y 57 starts at y 901.
        view->setFrame(target.translated(0, window->bounds().height()));
        Animation::animate(kPresentationDuration, [view, target] { view->setFrame(target); },
                           [finish](bool) { finish(); });
    } else {
        view->setFrame(target);
        finish();
    }
}

void ViewController::dismiss(bool animated, const std::function<void()> &completion)
{
    // This controller holds the presentation if it presents. Otherwise its top ancestor holds it
    // if that presents, else the controller that presented the top ancestor. So a presented
    // controller, or any child of it, can dismiss itself.
    ViewController *host = nullptr;
    if (m_presented) {
        host = this;
    } else {
        ViewController *top = topAncestor();
        if (top->m_presented)
            host = top;
        else if (top->m_presenting)
            host = top->m_presenting;
    }
    if (!host)
        return;
    host->dismissPresented(animated, completion);
}

void ViewController::dismissPresented(bool animated, const std::function<void()> &completion)
{
    QPointer<ViewController> presented = m_presented;
    if (!presented)
        return;
    // Whatever the presented controller presents goes first, at once.
    if (presented->m_presented)
        presented->dismissPresented(false, {});
    const bool covers = coversPresenter(presented->m_presentationStyle);
    // An unloaded view is not loaded just to be dismissed. With no view there is no window, so no
    // animation runs and no appearance callbacks fire.
    View *view = presented->isViewLoaded() ? presented->view() : nullptr;
    Window *window = view ? view->window() : nullptr;
    const bool shown = window && !window->isHidden();
    if (shown) {
        presented->beginAppearanceTransition(false, animated);
        if (covers)
            beginAppearanceTransition(true, animated);
    }
    if (animated && view && window) {
        // Slides down by one window height from the current frame. The completion finishes only if
        // both controllers still exist.
        const QRectF target = view->frame().translated(0, window->bounds().height());
        QPointer<ViewController> self(this);
        Animation::animate(kPresentationDuration, [view, target] { view->setFrame(target); },
                           [self, presented, covers, shown, completion](bool) {
                               if (self && presented)
                                   self->finishDismissal(presented, covers && shown, shown, completion);
                           });
    } else {
        finishDismissal(presented, covers && shown, shown, completion);
    }
}

void ViewController::finishDismissal(ViewController *presented, bool coversPresenter, bool shown,
                                     const std::function<void()> &completion)
{
    // Removes the view, unlinks both sides and ends the transitions begun in dismissPresented().
    // An adopted controller goes through deleteLater(), so it still exists while the completion
    // runs.
    if (presented->isViewLoaded())
        presented->view()->removeFromSuperview();
    m_presented = nullptr;
    presented->m_presenting = nullptr;
    if (shown)
        presented->endAppearanceTransition();
    if (coversPresenter)
        endAppearanceTransition();
    if (presented->m_adoptedByPresenter) {
        presented->m_adoptedByPresenter = false;
        presented->deleteLater();
    }
    if (completion)
        completion();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // Repeated calls in the same direction are ignored, so viewWillAppear() and
        // viewWillDisappear() run once per transition.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        m_appearance = Appearance::Appearing;
        loadViewIfNeeded();
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
    }
    m_transitionAnimated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // The children that took part are remembered, so endAppearanceTransition() ends exactly those,
    // even if appearanceChildren() changes meanwhile.
    m_transitionChildren.clear();
    for (ViewController *child : appearanceChildren()) {
        m_transitionChildren.append(child);
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    // Does nothing unless a transition is in progress. The animated flag from the begin call is
    // passed to the did-callbacks.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    // The list is copied and cleared before the children run, so a nested begin cannot change the
    // list being walked.
    const auto children = m_transitionChildren;
    m_transitionChildren.clear();
    for (const auto &child : children) {
        if (child)
            child->endAppearanceTransition();
    }
}

} // namespace platform
