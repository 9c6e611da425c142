#pragma once

#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

class NavigationController;
class NavigationItem;
class Window;

// A screen: its view is made on first use (loadView(), then viewDidLoad() once), and it is
// told every time it appears and disappears: when it becomes or stops being a window's root,
// is pushed or popped, or is presented or dismissed (and when a full-screen presentation
// covers or uncovers it).
//
// Presenting a controller that has no QObject parent makes the presenter its owner; such a
// controller is deleted after it has been dismissed.
class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    View *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(View *view);
    void loadViewIfNeeded() { view(); }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();

    // Containment
    NavigationController *navigationController() const;
    ViewController *parentViewController() const { return m_parent; }
    QList<ViewController *> childViewControllers() const { return m_children; }
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();

    // Presentation
    void present(ViewController *controller, bool animated,
                 const std::function<void()> &completion = {});
    // Dismisses what this controller presents, or else the presentation it is part of.
    void dismiss(bool animated, const std::function<void()> &completion = {});
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const { return m_presented; }
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    bool isBeingPresented() const { return m_beingPresented; }

    // Whether the controller has appeared and not disappeared since.
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }
    // Appeared, or on its way to appear.
    bool isAppearingOrAppeared() const
    {
        return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    }

    // Appearance transitions, driven by windows, containers and presentations.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The lifecycle, for subclasses (call the base first).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

protected:
    // The children that appear and disappear with this controller; the base answers every child.
    virtual QList<ViewController *> appearanceChildren() const { return m_children; }
    // The window this controller is the root of, if any.
    Window *hostWindow() const;

private:
    friend class Window;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void setHostWindow(Window *window);
    void dismissPresented(bool animated, const std::function<void()> &completion);
    void finishDismissal(ViewController *presented, bool coversPresenter, bool animated,
                         const std::function<void()> &completion);
    ViewController *topAncestor();
    Window *windowForPresentation();

    QPointer<View> m_view;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    QPointer<ViewController> m_parent;
    QList<ViewController *> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<Window> m_hostWindow;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::Automatic;
    bool m_adoptedByPresenter = false;
    bool m_beingPresented = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    QList<QPointer<ViewController>> m_transitionChildren;
};

} // namespace platform
