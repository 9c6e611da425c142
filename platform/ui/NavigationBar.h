#pragma once

#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace platform {

class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation controller: the top controller's title (or title view),
// its left and right items, and a back button when the stack is deeper than one and the
// controller has no left item. Its frame covers the status area too; the 44-point bar lies
// below it.
//
// Its look: when a standard or scroll-edge appearance is set, they decide the background and
// the title's attributes; otherwise the background image, the bar tint colour or the
// background colour does (in that order), and titleTextAttributes the title.
class NavigationBar : public View
{
    Q_OBJECT
public:
    static constexpr double kBarHeight = 44;

    explicit NavigationBar(const QRectF &frame = QRectF());

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &color);
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage &image);
    QImage shadowImage() const { return m_shadowImage; }
    void setShadowImage(const QImage &image);
    TextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TextAttributes &attributes);
    std::optional<NavigationBarAppearance> standardAppearance() const { return m_standard; }
    void setStandardAppearance(const NavigationBarAppearance &appearance);
    std::optional<NavigationBarAppearance> scrollEdgeAppearance() const { return m_scrollEdge; }
    void setScrollEdgeAppearance(const NavigationBarAppearance &appearance);

    // What the bar shows now.
    QColor effectiveBackgroundColor() const;
    TextAttributes effectiveTitleTextAttributes() const;
    QString shownTitle() const;
    // The back button, when one is shown.
    Button *backButton() const;

    // The top of the 44-point bar within the view (the status area lies above it).
    double barTop() const;

    // The item shown and whether a back button goes with it (the navigation controller sets them).
    void setItem(NavigationItem *item, bool showsBackButton, std::function<void()> back);

    void layoutSubviews() override;

protected:
    void drawContent(QPainter &painter) override;

private:
    void rebuild();
    void styleTitle();
    std::optional<NavigationBarAppearance> activeAppearance() const;

    bool m_translucent = true;
    QColor m_barTintColor;
    QImage m_backgroundImage;
    QImage m_shadowImage;
    bool m_shadowImageSet = false;
    TextAttributes m_titleAttributes;
    std::optional<NavigationBarAppearance> m_standard;
    std::optional<NavigationBarAppearance> m_scrollEdge;
    QPointer<NavigationItem> m_item;
    bool m_showsBack = false;
    std::function<void()> m_back;
    Label *m_titleLabel;
    QPointer<View> m_titleView;
    QPointer<View> m_leftView;
    QPointer<View> m_rightView;
    QList<QPointer<View>> m_ownViews; // views the bar made for title items and the back button
    QPointer<Button> m_backButton;
};

} // namespace platform
