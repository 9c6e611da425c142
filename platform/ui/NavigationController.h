#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QSet>

namespace platform {

class NavigationBar;
class NavigationControllerDelegate;

// A stack of controllers with a navigation bar. The top controller's view fills the content
// area: the whole view when the bar is hidden or translucent, else the part below the bar.
// The delegate hears of every controller about to be shown, including the first one when
// the navigation controller appears. Pushed controllers without a QObject parent are owned by
// the navigation controller and deleted after they are popped.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *rootViewController = nullptr,
                                  QObject *parent = nullptr);
    ~NavigationController() override;

    QList<ViewController *> viewControllers() const { return childViewControllers(); }
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    ViewController *topViewController() const;
    // The top controller, or what it presents.
    ViewController *visibleViewController() const;

    void pushViewController(ViewController *controller, bool animated);
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);

    NavigationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate *delegate) { m_delegate = delegate; }

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    // Without animation the bar and the content area change at once; with animation the bar
    // slides over 0.2 s of Clock time while the content area changes at once.
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // Where the top controller's view lies.
    QRectF contentFrame() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    QList<ViewController *> appearanceChildren() const override;

private:
    void adopt(ViewController *controller);
    void transition(ViewController *from, ViewController *to, bool animated, bool forward,
                    const QList<ViewController *> &removed);
    void showItemOf(ViewController *controller);
    void layoutContent();
    void release(const QList<ViewController *> &removed);

    NavigationControllerDelegate *m_delegate = nullptr;
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    QPointer<ViewController> m_announced;
    QSet<ViewController *> m_adopted;
};

} // namespace platform
