/*
 * Keeps a stack of view controllers as this controller's children, the last one on top, and keeps
 * the navigation bar and the top view in step with it. Every stack change goes through transition,
 * which puts the new top's item on the bar, inserts its view under the bar at contentFrame, sends
 * appearance and delegate calls while on screen, slides the views when animated, and then removes
 * the old view and frees the controllers taken off. Only controllers that had no QObject parent
 * are recorded in m_adopted, and release deletes only those. Before the view loads, stack changes
 * only update the children, and loadView installs whatever is on top.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/PlacingView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

// Slide lengths in seconds as Animation::animate takes them: one for push and pop, one for showing
// or hiding the bar.
constexpr double kPushDuration = 0.35;
constexpr double kBarDuration = 0.2;

} // namespace

NavigationController::NavigationController(ViewController *rootViewController, QObject *parent)
    : ViewController(parent)
    , m_bar(new NavigationBar)
{
    // The root becomes a child at once; its view waits for loadView, which installs whatever is on
    // top by then.
    if (rootViewController) {
        adopt(rootViewController);
        addChildViewController(rootViewController);
    }
}

NavigationController::~NavigationController()
{
    // Until the view is loaded the bar is the controller's own.
    if (m_bar && !m_bar->superview())
        delete m_bar.data();
}

NavigationBar *NavigationController::navigationBar() { return m_bar; }

void NavigationController::adopt(ViewController *controller)
{
    // Only parentless controllers are taken over and recorded; a controller that already has a
    // parent stays with it and is never deleted by release.
    if (!controller->parent()) {
        controller->setParent(this);
        m_adopted.insert(controller);
    }
}

ViewController *NavigationController::topViewController() const
{
    // The stack is the child list, so the top is its last entry; nullptr on an empty stack.
    const auto stack = childViewControllers();
    return stack.isEmpty() ? nullptr : stack.last();
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    if (!top)
        return nullptr;
    // Follows the chain of presented controllers to its end; with nothing presented this is the
    // top itself.
    ViewController *shown = top;
    while (shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

QList<ViewController *> NavigationController::appearanceChildren() const
{
    ViewController *top = topViewController();
    // Only the top controller is given as an appearance child; controllers lower in the stack are
    // not.
    return top ? QList<ViewController *>{top} : QList<ViewController *>{};
}

void NavigationController::loadView()
{
    // The navigation controller's own view lays out the bar and the top controller's view.
    auto *container = new PlacingView(Screen::mainScreen().bounds(), [this](const QRectF &) { layoutContent(); });
    setView(container);
    container->addSubview(m_bar);
    if (ViewController *top = topViewController()) {
        // Inserted below the bar so a translucent bar draws over the top of the content.
        container->insertSubviewBelow(top->view(), m_bar);
        showItemOf(top);
    }
    // Applies a hidden state that was set before the view existed.
    m_bar->setHidden(m_barHidden);
    layoutContent();
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    ViewController *top = topViewController();
    // m_announced stops a second willShow for the same top: transition sets it when it announces
    // while visible, so appearing again with an unchanged top says nothing.
    if (top && m_announced != top) {
        m_announced = top;
        if (m_delegate)
            m_delegate->willShowViewController(this, top, animated);
    }
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Unlike willShow, didShow goes out on every appearance, whether or not the top changed.
    if (ViewController *top = topViewController(); top && m_delegate)
        m_delegate->didShowViewController(this, top, animated);
}

QRectF NavigationController::contentFrame() const
{
    // Before the view is loaded the screen bounds stand in, so the frame can be asked for early.
    const QRectF bounds = isViewLoaded() ? const_cast<NavigationController *>(this)->view()->bounds()
                                         : Screen::mainScreen().bounds();
    // With a hidden or translucent bar the content runs under the bar across the whole bounds.
    if (m_barHidden || m_bar->isTranslucent())
        return bounds;
    // Example: status area 20 and bounds 320x568 give y 64 and height 504.
    const double barBottom = Screen::mainScreen().statusBarHeight() + NavigationBar::kBarHeight;
    return QRectF(bounds.x(), bounds.y() + barBottom, bounds.width(), bounds.height() - barBottom);
}

void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    const double width = view()->bounds().width();
    const double height = Screen::mainScreen().statusBarHeight() + NavigationBar::kBarHeight;
    const QRectF shown(0, 0, width, height);
    // The frame is reset when its size is off, or when the bar is shown but not at the origin; a
    // hidden bar may keep its slid-up frame, so a running hide animation is not snapped back.
    if (m_bar->frame().size() != shown.size() || (!m_barHidden && m_bar->frame().topLeft() != QPointF()))
        m_bar->setFrame(shown);
    // A top view that is not (or no longer) in the container keeps its frame.
    if (ViewController *top = topViewController(); top && top->isViewLoaded()
                                                   && top->view()->superview() == view())
        top->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // Returns only when both the flag and the bar's real hidden state match, so a flag out of step
    // with the bar still gets applied.
    if (hidden == m_barHidden && m_bar->isHidden() == hidden)
        return;
    // Set before animating so the completion can tell whether this hide is still wanted.
    m_barHidden = hidden;
    if (!isViewLoaded() || !animated) {
        m_bar->setHidden(hidden);
        layoutContent();
        return;
    }
    const double height = m_bar->frame().height();
    const QRectF shown(0, 0, view()->bounds().width(), height);
    // The bar slides by its own height: a 64-point bar is parked at y -64.
    const QRectF away = shown.translated(0, -height);
    if (!hidden) {
        // To show, the bar starts parked above the view, made visible, and slides down.
        m_bar->setFrame(away);
        m_bar->setHidden(false);
    }
    QPointer<NavigationController> self(this);
    Animation::animate(kBarDuration, [this, hidden, shown, away] { m_bar->setFrame(hidden ? away : shown); },
                       [self, hidden](bool) {
                           // Hides the bar only if no later call showed it again during the slide;
                           // then m_barHidden is false and the bar stays visible.
                           if (self && hidden && self->m_barHidden)
                               self->m_bar->setHidden(true);
                       });
    if (ViewController *top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrame());
}

void NavigationController::showItemOf(ViewController *controller)
{
    QPointer<NavigationController> self(this);
    // Called after the stack has changed, so the count is the new depth; the back action goes
    // through a guarded pointer and does nothing once this controller is gone.
    m_bar->setItem(controller->navigationItem(), childViewControllers().size() > 1, [self] {
        if (self)
            self->popViewController(true);
    });
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // A null or already stacked controller is ignored; one that is another's child or is presented
    // is refused and logged.
    if (!controller || childViewControllers().contains(controller))
        return;
    if (controller->parentViewController() || controller->presentingViewController()) {
        log(QStringLiteral("NavigationController: refused to push a controller shown elsewhere"));
        return;
    }
    // Taken before addChildViewController, after which topViewController is the new one.
    ViewController *from = topViewController();
    adopt(controller);
    addChildViewController(controller);
    transition(from, controller, animated, true, {});
}

ViewController *NavigationController::popViewController(bool animated)
{
    const auto stack = childViewControllers();
    // The root is never popped: with fewer than two controllers nothing changes and nullptr is
    // returned.
    if (stack.size() < 2)
        return nullptr;
    ViewController *from = stack.last();
    // Removed first so topViewController gives the new top; passing it as removed lets release
    // free it once the slide ends, if it was adopted.
    from->removeFromParentViewController();
    transition(from, topViewController(), animated, false, {from});
    return from;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const auto stack = childViewControllers();
    if (stack.size() < 2)
        return {};
    return popToViewController(stack.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller,
                                                                  bool animated)
{
    const auto stack = childViewControllers();
    const int at = stack.indexOf(controller);
    // Nothing for a controller outside the stack or already on top. Example: stack A, B, C, D and
    // controller B remove C and D, sliding from D.
    if (at < 0 || at == stack.size() - 1)
        return {};
    const QList<ViewController *> removed = stack.mid(at + 1);
    ViewController *from = stack.last();
    for (ViewController *c : removed)
        c->removeFromParentViewController();
    transition(from, controller, animated, false, removed);
    return removed;
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers,
                                              bool animated)
{
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    // First pass takes out and collects the controllers the new list drops; only these can be
    // freed.
    for (ViewController *c : childViewControllers()) {
        if (!controllers.contains(c)) {
            c->removeFromParentViewController();
            removed.append(c);
        }
    }
    // Second pass empties the stack, so re-adding follows the new list's order, also for
    // controllers that stay.
    for (ViewController *c : childViewControllers())
        c->removeFromParentViewController();
    for (ViewController *c : controllers) {
        if (!c)
            continue;
        adopt(c);
        addChildViewController(c);
    }
    ViewController *to = topViewController();
    // A changed top gets a forward transition, even one that was lower in the old stack; an
    // unchanged top or an empty list only frees the dropped controllers.
    if (to && to != from)
        transition(from, to, animated, true, removed);
    else
        release(removed);
}

void NavigationController::transition(ViewController *from, ViewController *to, bool animated,
                                      bool forward, const QList<ViewController *> &removed)
{
    if (!to)
        return;
    if (!isViewLoaded()) {
        // Nothing shown yet: the top is installed when the view loads.
        release(removed);
        return;
    }
    // Appearance callbacks and delegate calls happen only while this controller is appearing or
    // shown; otherwise the views are just swapped.
    const bool visible = isAppearingOrAppeared();
    if (visible) {
        m_announced = to;
        if (m_delegate)
            m_delegate->willShowViewController(this, to, animated);
    }
    showItemOf(to);
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    View *container = view();
    View *toView = to->view();
    // Placed under the bar at the content frame before any animation offsets it.
    container->insertSubviewBelow(toView, m_bar);
    const QRectF content = contentFrame();
    toView->setFrame(content);

    QPointer<NavigationController> self(this);
    QPointer<ViewController> guardedFrom(from), guardedTo(to);
    // Runs after the slide or at once; the guarded pointers skip whatever was destroyed meanwhile.
    auto finish = [self, guardedFrom, guardedTo, visible, animated, removed] {
        if (!self)
            return;
        // The old view is removed only if it is still in the container and is not the new top's
        // view.
        if (guardedFrom && guardedFrom != guardedTo && guardedFrom->isViewLoaded()
            && guardedFrom->view()->superview() == self->view())
            guardedFrom->view()->removeFromSuperview();
        // The end calls pair with the begin calls above, which were made only when visible.
        if (visible) {
            if (guardedFrom)
                guardedFrom->endAppearanceTransition();
            if (guardedTo)
                guardedTo->endAppearanceTransition();
            if (self->m_delegate && guardedTo)
                self->m_delegate->didShowViewController(self, guardedTo, animated);
        }
        // Adopted removed controllers are freed only now, after their views are out of the
        // container.
        self->release(removed);
    };
    // Slides only when animated, visible and with a loaded old view. Push: new view starts one
    // width right, old ends a third left; pop reverses this. Width 320 on push: new starts at x
    // 320, old ends near x -106.7.
    if (animated && from && from->isViewLoaded() && visible) {
        View *fromView = from->view();
        const double width = content.width();
        toView->setFrame(content.translated(forward ? width : -width / 3, 0));
        Animation::animate(kPushDuration, [=] {
            toView->setFrame(content);
            fromView->setFrame(content.translated(forward ? -width / 3 : width, 0));
        }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}

void NavigationController::release(const QList<ViewController *> &removed)
{
    for (ViewController *c : removed) {
        // remove is true only for an adopted controller, so each is freed once and controllers
        // owned elsewhere are left alone; deleteLater defers deletion to the event loop.
        if (m_adopted.remove(c))
            c->deleteLater();
    }
}

} // namespace platform
