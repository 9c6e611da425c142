#pragma once

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform {

class ViewController;

// A window: a top-level view, sized to the configured screen unless given a frame. Windows are
// hidden until made visible. The root view controller's view fills the window, below every
// other subview of the window, so views added to the window lie over the root and stay when
// the root is replaced. Presented controllers' views are laid over the window too.
class Window : public View
{
    Q_OBJECT
public:
    static constexpr double LevelNormal = 0;
    static constexpr double LevelStatusBar = 1000;
    static constexpr double LevelAlert = 2000;

    explicit Window(const QRectF &frame = Screen::mainScreen().bounds());
    ~Window() override;

    double windowLevel() const { return m_level; }
    void setWindowLevel(double level) { m_level = level; }

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    ViewController *rootViewController() const;
    // Replaces the root at once, without animation. The old root's view leaves the window; the
    // old controller is not destroyed (whoever made it keeps it).
    void setRootViewController(ViewController *controller);

    // Puts the window, its frame included, at the top of the screen's free area, centred across.
    void placeOnScreen();

    // A tap at a point of the window, through the window's real input path.
    void tapAt(const QPointF &point);

    void layoutSubviews() override;

protected:
    bool event(QEvent *event) override;
    void hiddenDidChange() override;

private:
    friend class View;
    void firstPaintPassBegun();
    void prepareForComposedContent();

    double m_level = LevelNormal;
    bool m_firstFrameDue = false;
    QPointer<ViewController> m_root;
};

} // namespace platform
