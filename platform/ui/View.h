#pragma once

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/LayoutAttribute.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform {

class Window;
class ViewEffect;
class LayoutConstraints;
class ConstraintMaker;

// The base of every view. Geometry is in points (one Qt logical pixel per point): the frame is
// the view's rectangle in its superview's coordinates, the bounds its own coordinate space (the
// bounds origin moves the content, as a scroll offset does). Subview order is the z-order: the
// last subview lies on top.
//
// Frame, alpha and transform have a model value (what the getters answer, at once) and a shown
// value that an animation may move towards the model value over time (see Animation).
//
// A view is a widget with no parent until it is added as a subview; its superview owns it.
// removeFromSuperview() hands it back to the caller without destroying it.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(const QRectF &frame = QRectF());
    ~View() override;

    // Geometry
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(m_boundsOrigin, m_frame.size()); }
    // Changes the size around the centre and the bounds origin.
    void setBounds(const QRectF &bounds);
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF &center);
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);

    // Appearance
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color); // invalid = clear
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    // A view that does not clip shows subviews that reach beyond its bounds; its frame and the
    // area in which it takes touches stay its own.
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    // Shows the view and its subviews only inside the path (empty: no mask).
    QPainterPath maskPath() const { return m_maskPath; }
    void setMaskPath(const QPainterPath &path);
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    // Siblings of a higher z position are drawn and touched above those of a lower one, whatever
    // their subview order; among equal ones the subview order decides.
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);

    // Identity
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View *viewWithTag(qint64 tag);

    // Hierarchy
    View *superview() const { return m_superview; }
    QList<View *> subviews() const { return m_subviews; }
    // Adds on top of the other subviews (moves the view when it is already a subview).
    void addSubview(View *view);
    void insertSubview(View *view, int index);
    void insertSubviewAbove(View *view, View *sibling);
    void insertSubviewBelow(View *view, View *sibling);
    void bringSubviewToFront(View *view);
    void sendSubviewToBack(View *view);
    void removeFromSuperview();
    bool isDescendantOfView(const View *view) const;
    // The window the view lies in, or null.
    Window *window() const;

    // Layout: layoutSubviews() runs in the next layout pass after setNeedsLayout(), or at once
    // through layoutIfNeeded(). The base resolves the constraints of the subviews; overrides
    // should call it first.
    virtual void layoutSubviews();
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    // The size the view would like for the given room; the base answers the current size.
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    // The natural size of the content; a negative component means "none".
    virtual QSizeF intrinsicContentSize() const;
    void sizeToFit();
    // Constraint-based layout of this view (see LayoutConstraints); null until first used.
    LayoutConstraints *layoutConstraints(bool create = false);
    // Constraint blocks: make adds, remake replaces all, update changes the constants of
    // matching constraints. They take effect in the superview's next layout pass.
    void makeConstraints(const std::function<void(ConstraintMaker &)> &block);
    void remakeConstraints(const std::function<void(ConstraintMaker &)> &block);
    void updateConstraints(const std::function<void(ConstraintMaker &)> &block);
    ViewAttribute mas_left() const { return attribute(LayoutAttribute::Left); }
    ViewAttribute mas_right() const { return attribute(LayoutAttribute::Right); }
    ViewAttribute mas_top() const { return attribute(LayoutAttribute::Top); }
    ViewAttribute mas_bottom() const { return attribute(LayoutAttribute::Bottom); }
    ViewAttribute mas_leading() const { return attribute(LayoutAttribute::Leading); }
    ViewAttribute mas_trailing() const { return attribute(LayoutAttribute::Trailing); }
    ViewAttribute mas_width() const { return attribute(LayoutAttribute::Width); }
    ViewAttribute mas_height() const { return attribute(LayoutAttribute::Height); }
    ViewAttribute mas_centerX() const { return attribute(LayoutAttribute::CenterX); }
    ViewAttribute mas_centerY() const { return attribute(LayoutAttribute::CenterY); }
    ViewAttribute mas_safeAreaLayoutGuideTop() const { return attribute(LayoutAttribute::SafeAreaTop); }
    ViewAttribute mas_safeAreaLayoutGuideBottom() const
    {
        return attribute(LayoutAttribute::SafeAreaBottom);
    }
    ViewAttribute attribute(LayoutAttribute attribute) const
    {
        return ViewAttribute{const_cast<View *>(this), attribute};
    }
    // The parts of the view that the screen's status area and home indicator cover.
    EdgeInsets safeAreaInsets() const;

    // Coordinates. A null view means the coordinates of the root of the hierarchy (the window).
    QPointF convertPointToView(const QPointF &point, const View *view) const;
    QPointF convertPointFromView(const QPointF &point, const View *view) const;
    QRectF convertRectToView(const QRectF &rect, const View *view) const;
    QRectF convertRectFromView(const QRectF &rect, const View *view) const;

    // Touches. hitTest() answers the deepest view that takes a touch at the point (in this
    // view's bounds coordinates), walking the subviews top-most first. Hidden views, views with
    // user interaction off and views with alpha below 0.01 refuse.
    virtual View *hitTest(const QPointF &point);
    // Hidden and non-interactive views answer no; otherwise whether the point lies in the
    // enlarged rectangle (minimum edges inside, maximum edges outside).
    virtual bool pointInside(const QPointF &point) const;
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // Four margins that grow the area in which the view takes a touch.
    void setTouchMargins(double top, double right, double bottom, double left);
    bool hasTouchMargins() const { return m_hasTouchMargins; }
    EdgeInsets touchMargins() const { return m_touchMargins; }
    // The bounds grown by the touch margins (the bounds when none are set).
    QRectF enlargedRect() const;

    // A touch sequence delivered by the window's router, points in this view's coordinates.
    // The base passes every touch on to the superview (the next responder).
    virtual void touchesBegan(const QPointF &point);
    virtual void touchesMoved(const QPointF &point);
    virtual void touchesEnded(const QPointF &point);
    virtual void touchesCancelled();
    // Views that handle touches themselves (controls) take taps before the tap gestures of
    // their superviews.
    virtual bool handlesTouches() const { return false; }
    // Views that host Qt input widgets (text fields, web pages) get the real mouse events.
    bool acceptsNativeInput() const { return m_acceptsNativeInput; }
    // A tap gesture: runs the handler for each tap that ends inside the view.
    void addTapGesture(std::function<void()> handler);
    bool hasTapGestures() const { return !m_tapHandlers.isEmpty(); }
    void runTapGestures();
    // The nearest scrolling ancestor takes over a touch that moves; the base answers no.
    virtual bool takesOverDrag() const { return false; }
    // A view that follows a moving touch itself (a section index) keeps it: the touch is never
    // handed to a scrolling ancestor and goes on as touchesMoved().
    virtual bool keepsMovingTouches() const { return false; }
    virtual void dragBy(const QPointF &delta) { Q_UNUSED(delta); }
    virtual void dragEnded(const QPointF &velocity) { Q_UNUSED(velocity); }
    virtual bool scrollWheel(const QPointF &delta) { Q_UNUSED(delta); return false; }

    // Ends text editing in this view and its subviews (the keyboard goes away).
    void endEditing();

    // Renders the view and its subviews (as shown) into an image of its size at the given scale.
    QImage renderImage(double scale = 1.0);

signals:
    void didMoveToSuperview();
    void didMoveToWindow();

protected:
    // Subclasses draw their content here, after the background and under the border.
    virtual void drawContent(QPainter &painter);
    void setAcceptsNativeInput(bool accepts) { m_acceptsNativeInput = accepts; }
    void paintEvent(QPaintEvent *event) override;
    // The shown frame; the widget's geometry follows it.
    QRectF shownFrame() const { return m_shownFrame; }
    // Called after setHidden().
    virtual void hiddenDidChange() {}
    // Called after the bounds size changed.
    virtual void boundsDidChange() {}
    // Called when a subview was added or removed.
    virtual void subviewsDidChange() {}

public:
    // The animatable properties, and setting what is shown of one (for the animation engine).
    enum class Property { Frame, Alpha, Transform, BackgroundColor };
    void applyShown(Property property, const QVariant &value);
    QVariant shownValue(Property property) const;

private:
    friend class Window;
    friend class BorderOverlay;
    void syncGeometry();
    void syncChildGeometries();
    void syncEffect();
    void syncMask();
    void syncOpaque();
    void syncOpaqueTree();
    // The widget covers the frame plus these margins, so that what an unclipped view's subviews
    // draw beyond its bounds shows (Qt clips every widget to its own rectangle).
    void updateOverflow();
    QPainterPath clipPath() const;
    bool clipsDrawing() const { return m_clipsToBounds || !m_maskPath.isEmpty(); }
    QRect frameInWidget() const;
    void syncBorderOverlay();
    void paintBorder(QPainter &painter) const;
    void attach(View *superview, int index);
    void detach();
    void notifyMovedToWindow();
    void scheduleLayout();
    // The subviews from the bottom-most to the top-most one as drawn.
    QList<View *> stackedSubviews() const;
    void restack();
    bool hasConstrainedSubviews() const;
    QPointF toSuperview(const QPointF &point) const;
    QPointF fromSuperview(const QPointF &point) const;
    const View *rootView() const;

    QRectF m_frame;
    QRectF m_shownFrame;
    QPointF m_boundsOrigin;
    QTransform m_transform;
    QTransform m_shownTransform;
    QColor m_backgroundColor;
    QColor m_shownBackgroundColor;
    QColor m_tintColor;
    double m_alpha = 1.0;
    double m_shownAlpha = 1.0;
    bool m_hidden = false;
    double m_zPosition = 0;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_clipsToBounds = false;
    QPainterPath m_maskPath;
    qint64 m_tag = 0;
    bool m_userInteractionEnabled = true;
    bool m_hasTouchMargins = false;
    EdgeInsets m_touchMargins;
    bool m_acceptsNativeInput = false;
    bool m_needsLayout = true;
    bool m_layoutScheduled = false;
    bool m_resolvingConstraints = false;
    QPointer<View> m_superview;
    QList<View *> m_subviews;
    QList<std::function<void()>> m_tapHandlers;
    ViewEffect *m_effect = nullptr;
    QMargins m_overflow;
    bool m_syncingChildren = false;
    QWidget *m_borderOverlay = nullptr;
    std::unique_ptr<LayoutConstraints> m_constraints;
};

} // namespace platform
