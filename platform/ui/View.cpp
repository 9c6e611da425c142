#include "platform/ui/View.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/ViewEffect.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace platform {

namespace {

QRectF withoutOrigin(const QRectF &rect) { return QRectF(QPointF(0, 0), rect.size()); }

QPainterPath roundedPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

} // namespace

// Paints a view's border above its subviews, as the phone draws a layer's border over its
// sublayers. Touches pass through it.
class BorderOverlay : public QWidget
{
public:
    explicit BorderOverlay(View *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_owner->paintBorder(painter);
    }

private:
    View *m_owner;
};

View::View(const QRectF &frame)
    : QWidget(nullptr)
    , m_frame(frame)
    , m_shownFrame(frame)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    TouchRouter::ensureInstalled();
    syncGeometry();
}

View::~View()
{
    Animation::forget(this);
    // The widget tree deletes the children; keep our bookkeeping free of dangling pointers.
    for (View *child : std::as_const(m_subviews))
        child->m_superview = nullptr;
    m_subviews.clear();
    if (m_superview)
        m_superview->m_subviews.removeAll(this);
}

// ---- geometry ----

void View::setFrame(const QRectF &frame)
{
    if (frame == m_frame && m_shownFrame == frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    const QRectF before = m_shownFrame;
    m_frame = frame;
    if (!Animation::recordChange(this, Property::Frame, before, frame))
        applyShown(Property::Frame, frame);
    if (resized) {
        setNeedsLayout();
        boundsDidChange();
    }
    // Siblings may be placed relative to this view.
    if (m_superview && !m_superview->m_resolvingConstraints && m_superview->hasConstrainedSubviews())
        m_superview->setNeedsLayout();
}

bool View::hasConstrainedSubviews() const
{
    for (const View *child : m_subviews) {
        if (child->m_constraints && !child->m_constraints->isEmpty())
            return true;
    }
    return false;
}

void View::setBounds(const QRectF &bounds)
{
    const QPointF centre = center();
    const bool moved = bounds.topLeft() != m_boundsOrigin;
    m_boundsOrigin = bounds.topLeft();
    if (bounds.size() != m_frame.size()) {
        QRectF frame(QPointF(), bounds.size());
        frame.moveCenter(centre);
        setFrame(frame);
    }
    if (moved) {
        syncChildGeometries();
        update();
    }
}

void View::setCenter(const QPointF &center)
{
    QRectF frame = m_frame;
    frame.moveCenter(center);
    setFrame(frame);
}

void View::setTransform(const QTransform &transform)
{
    const QTransform before = m_shownTransform;
    m_transform = transform;
    if (!Animation::recordChange(this, Property::Transform, before, transform))
        applyShown(Property::Transform, transform);
}

// ---- appearance ----

void View::setBackgroundColor(const QColor &color)
{
    const QColor before = m_shownBackgroundColor;
    m_backgroundColor = color;
    if (!Animation::recordChange(this, Property::BackgroundColor, before, color))
        applyShown(Property::BackgroundColor, color);
}

void View::setAlpha(double alpha)
{
    alpha = qBound(0.0, alpha, 1.0);
    const double before = m_shownAlpha;
    m_alpha = alpha;
    if (!Animation::recordChange(this, Property::Alpha, before, alpha))
        applyShown(Property::Alpha, alpha);
}

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    if (m_superview || qobject_cast<Window *>(this))
        QWidget::setVisible(!hidden);
    if (m_superview)
        m_superview->updateOverflow();
    hiddenDidChange();
}

void View::setZPosition(double z)
{
    m_zPosition = z;
    if (m_superview)
        m_superview->restack();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = qMax(0.0, radius);
    syncMask();
    update();
}

void View::setBorderWidth(double width)
{
    m_borderWidth = qMax(0.0, width);
    syncBorderOverlay();
}

void View::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    syncBorderOverlay();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    syncMask();
    updateOverflow();
    update();
}

QColor View::tintColor() const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v->m_tintColor.isValid())
            return v->m_tintColor;
    }
    return QColor(0, 122, 255);
}

void View::setTintColor(const QColor &color)
{
    m_tintColor = color;
    update();
}

View *View::viewWithTag(qint64 tag)
{
    if (m_tag == tag)
        return this;
    for (View *child : std::as_const(m_subviews)) {
        if (View *found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// ---- shown values ----

void View::applyShown(Property property, const QVariant &value)
{
    switch (property) {
    case Property::Frame:
        m_shownFrame = value.toRectF();
        syncGeometry();
        break;
    case Property::Alpha:
        m_shownAlpha = value.toDouble();
        syncEffect();
        break;
    case Property::Transform:
        m_shownTransform = value.value<QTransform>();
        syncEffect();
        break;
    case Property::BackgroundColor:
        m_shownBackgroundColor = value.value<QColor>();
        update();
        break;
    }
}

QVariant View::shownValue(Property property) const
{
    switch (property) {
    case Property::Frame: return m_shownFrame;
    case Property::Alpha: return m_shownAlpha;
    case Property::Transform: return QVariant::fromValue(m_shownTransform);
    case Property::BackgroundColor: return m_shownBackgroundColor;
    }
    return {};
}

void View::syncGeometry()
{
    if (qobject_cast<Window *>(this)) {
        // A top-level window keeps its place on the desktop; only its size follows the frame,
        // and the person cannot change it: a phone's screen has one size.
        const QSize size = m_shownFrame.size().toSize();
        if (size.isValid() && (size != minimumSize() || size != maximumSize()))
            setFixedSize(size);
        syncMask();
        return;
    }
    QRectF rect = m_shownFrame;
    if (m_superview)
        rect.translate(QPointF(m_superview->m_overflow.left(), m_superview->m_overflow.top())
                       - m_superview->m_boundsOrigin);
    const QRect aligned = rect.isEmpty() ? QRect(rect.topLeft().toPoint(), QSize(0, 0))
                                          : rect.toAlignedRect();
    const QRect widened = aligned.marginsAdded(m_overflow);
    if (widened != geometry())
        setGeometry(widened);
    syncMask();
    if (m_borderOverlay)
        m_borderOverlay->setGeometry(frameInWidget());
    if (m_superview)
        m_superview->updateOverflow();
}

void View::syncChildGeometries()
{
    m_syncingChildren = true;
    for (View *child : std::as_const(m_subviews))
        child->syncGeometry();
    m_syncingChildren = false;
    updateOverflow();
}

QRect View::frameInWidget() const
{
    return QRect(QPoint(m_overflow.left(), m_overflow.top()), QWidget::size().shrunkBy(m_overflow));
}

void View::updateOverflow()
{
    if (m_syncingChildren || qobject_cast<Window *>(this))
        return;
    const QRectF own(QPointF(0, 0), QSizeF(QWidget::size().shrunkBy(m_overflow)));
    QRectF reach = own;
    if (!clipsDrawing()) {
        for (const View *child : std::as_const(m_subviews)) {
            if (child->m_hidden)
                continue;
            const QRectF drawn = child->m_shownFrame.translated(-m_boundsOrigin).marginsAdded(QMarginsF(child->m_overflow));
            if (!drawn.isEmpty())
                reach |= drawn;
        }
    }
    const QMargins overflow(qCeil(qMax(0.0, -reach.left())), qCeil(qMax(0.0, -reach.top())),
                            qCeil(qMax(0.0, reach.right() - own.width())),
                            qCeil(qMax(0.0, reach.bottom() - own.height())));
    if (overflow == m_overflow)
        return;
    m_overflow = overflow;
    syncGeometry();
    syncEffect();
    syncChildGeometries();
    update();
}

void View::syncBorderOverlay()
{
    const bool needed = m_borderWidth > 0 && m_borderColor.isValid() && m_borderColor.alpha() > 0;
    if (!needed) {
        delete m_borderOverlay;
        m_borderOverlay = nullptr;
        return;
    }
    if (!m_borderOverlay) {
        m_borderOverlay = new BorderOverlay(this);
        m_borderOverlay->setGeometry(frameInWidget());
        m_borderOverlay->show();
    }
    m_borderOverlay->raise();
    m_borderOverlay->update();
}

void View::paintBorder(QPainter &painter) const
{
    const QRectF rect(QPointF(0, 0), QSizeF(frameInWidget().size()));
    const double half = m_borderWidth / 2;
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), qMax(0.0, m_cornerRadius - half)));
}

void View::syncEffect()
{
    const QPainterPath clip = clipPath();
    const bool needed = m_shownAlpha < 1.0 || !m_shownTransform.isIdentity() || !clip.isEmpty();
    if (!needed) {
        if (m_effect) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_effect = nullptr;
        }
        return;
    }
    if (!m_effect) {
        m_effect = new ViewEffect;
        setGraphicsEffect(m_effect);
    }
    m_effect->setOpacity(m_shownAlpha);
    m_effect->setTransform(m_shownTransform);
    m_effect->setCentre(QRectF(frameInWidget()).center());
    m_effect->setClipPath(clip);
}

// The shape outside of which nothing of the view shows, in widget coordinates (empty: none
// beyond the widget's own rectangle). Drawn by the effect, whose edges are antialiased.
QPainterPath View::clipPath() const
{
    if (!m_maskPath.isEmpty())
        return m_maskPath;
    if (m_clipsToBounds && m_cornerRadius > 0 && width() > 0 && height() > 0)
        return roundedPath(QRectF(frameInWidget()), m_cornerRadius);
    return QPainterPath();
}

void View::setMaskPath(const QPainterPath &path)
{
    m_maskPath = path;
    syncMask();
    updateOverflow();
    update();
}

void View::syncMask()
{
    syncEffect();
}

// ---- hierarchy ----

void View::addSubview(View *view)
{
    insertSubview(view, m_subviews.size());
}

void View::insertSubview(View *view, int index)
{
    if (!view || view == this || isDescendantOfView(view))
        return;
    if (view->m_superview == this) {
        m_subviews.removeAll(view);
        index = qBound(0, index, int(m_subviews.size()));
        m_subviews.insert(index, view);
    } else {
        const bool windowChanges = view->window() != window();
        if (view->m_superview)
            view->detach();
        view->attach(this, index);
        if (windowChanges)
            view->notifyMovedToWindow();
        emit view->didMoveToSuperview();
    }
    restack();
    subviewsDidChange();
    setNeedsLayout();
}

QList<View *> View::stackedSubviews() const
{
    QList<View *> stacked = m_subviews;
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const View *a, const View *b) { return a->m_zPosition < b->m_zPosition; });
    return stacked;
}

// The widget order follows the drawing order.
void View::restack()
{
    for (View *child : stackedSubviews())
        child->raise();
    if (m_borderOverlay)
        m_borderOverlay->raise();
}

void View::insertSubviewAbove(View *view, View *sibling)
{
    const int at = m_subviews.indexOf(sibling);
    insertSubview(view, at < 0 ? m_subviews.size() : at + 1);
}

void View::insertSubviewBelow(View *view, View *sibling)
{
    const int at = m_subviews.indexOf(sibling);
    insertSubview(view, at < 0 ? 0 : at);
}

void View::bringSubviewToFront(View *view)
{
    if (view && view->m_superview == this)
        insertSubview(view, m_subviews.size());
}

void View::sendSubviewToBack(View *view)
{
    if (view && view->m_superview == this)
        insertSubview(view, 0);
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    View *old = m_superview;
    const bool hadWindow = window() != nullptr;
    detach();
    old->updateOverflow();
    old->subviewsDidChange();
    old->setNeedsLayout();
    if (hadWindow)
        notifyMovedToWindow();
    emit didMoveToSuperview();
}

void View::attach(View *superview, int index)
{
    m_superview = superview;
    index = qBound(0, index, int(superview->m_subviews.size()));
    superview->m_subviews.insert(index, this);
    setParent(superview);
    syncGeometry();
    QWidget::setVisible(!m_hidden);
}

void View::detach()
{
    if (!m_superview)
        return;
    m_superview->m_subviews.removeAll(this);
    m_superview = nullptr;
    QWidget::setVisible(false);
    setParent(nullptr);
}

void View::notifyMovedToWindow()
{
    emit didMoveToWindow();
    for (View *child : std::as_const(m_subviews))
        child->notifyMovedToWindow();
}

bool View::isDescendantOfView(const View *view) const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

Window *View::window() const
{
    const View *root = rootView();
    return qobject_cast<Window *>(const_cast<View *>(root));
}

const View *View::rootView() const
{
    const View *v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

// ---- layout ----

void View::layoutSubviews()
{
    if (!hasConstrainedSubviews())
        return;
    m_resolvingConstraints = true;
    LayoutConstraints::resolveSubviews(this);
    m_resolvingConstraints = false;
}

void View::makeConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    ConstraintMaker maker(this);
    block(maker);
    layoutConstraints(true)->add(maker.specs());
    if (m_superview)
        m_superview->setNeedsLayout();
}

void View::remakeConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    layoutConstraints(true)->clear();
    makeConstraints(block);
}

void View::updateConstraints(const std::function<void(ConstraintMaker &)> &block)
{
    ConstraintMaker maker(this);
    block(maker);
    layoutConstraints(true)->update(maker.specs());
    if (m_superview)
        m_superview->setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const
{
    const Screen screen = Screen::mainScreen();
    const QRectF inWindow = convertRectToView(bounds(), nullptr);
    const double windowHeight = window() ? window()->bounds().height() : screen.bounds().height();
    EdgeInsets insets;
    insets.top = qMax(0.0, screen.safeAreaTop() - inWindow.top());
    insets.bottom = qMax(0.0, inWindow.bottom() - (windowHeight - screen.safeAreaBottom()));
    insets.top = qMin(insets.top, bounds().height());
    insets.bottom = qMin(insets.bottom, bounds().height());
    return insets;
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    scheduleLayout();
}

void View::scheduleLayout()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_layoutScheduled = false;
        // Lay out from the top so that a superview sizes its subviews before they lay out.
        View *top = this;
        while (top->m_superview && top->m_superview->m_needsLayout)
            top = top->m_superview;
        top->layoutIfNeeded();
    }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    const QList<View *> children = m_subviews;
    for (View *child : children)
        child->layoutIfNeeded();
}

QSizeF View::sizeThatFits(const QSizeF &) const { return m_frame.size(); }

QSizeF View::intrinsicContentSize() const { return QSizeF(-1, -1); }

void View::sizeToFit()
{
    const QSizeF size = sizeThatFits(m_frame.size());
    setFrame(QRectF(m_frame.topLeft(), size));
}

LayoutConstraints *View::layoutConstraints(bool create)
{
    if (!m_constraints && create)
        m_constraints = std::make_unique<LayoutConstraints>(this);
    return m_constraints.get();
}

// ---- coordinates ----

QPointF View::toSuperview(const QPointF &point) const
{
    QPointF p = point - m_boundsOrigin;
    if (!m_transform.isIdentity()) {
        const QPointF c(m_frame.width() / 2, m_frame.height() / 2);
        p = m_transform.map(p - c) + c;
    }
    return p + m_frame.topLeft();
}

QPointF View::fromSuperview(const QPointF &point) const
{
    QPointF p = point - m_frame.topLeft();
    if (!m_transform.isIdentity()) {
        const QPointF c(m_frame.width() / 2, m_frame.height() / 2);
        p = m_transform.inverted().map(p - c) + c;
    }
    return p + m_boundsOrigin;
}

QPointF View::convertPointToView(const QPointF &point, const View *view) const
{
    QPointF p = point;
    const View *v = this;
    for (; v->m_superview; v = v->m_superview)
        p = v->toSuperview(p);
    // p is now in the root's bounds coordinates.
    if (!view)
        return p;
    if (view->rootView() != v) {
        // Different windows: go through screen coordinates (the roots' frames).
        p = p - v->m_boundsOrigin + v->m_frame.topLeft();
        const View *other = view->rootView();
        p = p - other->m_frame.topLeft() + other->m_boundsOrigin;
    }
    return view->convertPointFromView(p, nullptr);
}

QPointF View::convertPointFromView(const QPointF &point, const View *view) const
{
    if (view)
        return view->convertPointToView(point, this);
    QList<const View *> chain;
    for (const View *v = this; v->m_superview; v = v->m_superview)
        chain.prepend(v);
    QPointF p = point;
    for (const View *v : std::as_const(chain))
        p = v->fromSuperview(p);
    return p;
}

QRectF View::convertRectToView(const QRectF &rect, const View *view) const
{
    const QPointF a = convertPointToView(rect.topLeft(), view);
    const QPointF b = convertPointToView(rect.bottomRight(), view);
    return QRectF(a, b).normalized();
}

QRectF View::convertRectFromView(const QRectF &rect, const View *view) const
{
    const QPointF a = convertPointFromView(rect.topLeft(), view);
    const QPointF b = convertPointFromView(rect.bottomRight(), view);
    return QRectF(a, b).normalized();
}

// ---- touches ----

View *View::hitTest(const QPointF &point)
{
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01)
        return nullptr;
    if (!pointInside(point))
        return nullptr;
    const QList<View *> stacked = stackedSubviews();
    for (auto it = stacked.crbegin(); it != stacked.crend(); ++it) {
        View *child = *it;
        if (View *hit = child->hitTest(child->fromSuperview(point)))
            return hit;
    }
    return this;
}

bool View::pointInside(const QPointF &point) const
{
    if (m_hidden || !m_userInteractionEnabled)
        return false;
    const QRectF r = enlargedRect();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top()
        && point.y() < r.bottom();
}

void View::setTouchMargins(double top, double right, double bottom, double left)
{
    // Kept in single precision, as the margins always were.
    m_touchMargins = {double(float(top)), double(float(left)), double(float(bottom)),
                      double(float(right))};
    m_hasTouchMargins = true;
}

QRectF View::enlargedRect() const
{
    const QRectF b = bounds();
    if (!m_hasTouchMargins)
        return b;
    const EdgeInsets &m = m_touchMargins;
    return QRectF(b.x() - m.left, b.y() - m.top, b.width() + m.left + m.right,
                  b.height() + m.top + m.bottom);
}

void View::touchesBegan(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesBegan(toSuperview(point));
}

void View::touchesMoved(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesMoved(toSuperview(point));
}

void View::touchesEnded(const QPointF &point)
{
    if (m_superview)
        m_superview->touchesEnded(toSuperview(point));
}

void View::touchesCancelled()
{
    if (m_superview)
        m_superview->touchesCancelled();
}

void View::addTapGesture(std::function<void()> handler)
{
    if (handler)
        m_tapHandlers.append(std::move(handler));
}

void View::runTapGestures()
{
    QPointer<View> self(this);
    const auto handlers = m_tapHandlers;
    for (const auto &handler : handlers) {
        if (!self)
            return;
        handler();
    }
}

// ---- drawing ----

void View::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing is in the frame's coordinates; the widget may reach beyond it (see updateOverflow).
    painter.translate(m_overflow.left(), m_overflow.top());
    const QRectF rect(QPointF(0, 0), QSizeF(frameInWidget().size()));
    const QPainterPath shape = roundedPath(rect, m_cornerRadius);
    if (m_shownBackgroundColor.isValid() && m_shownBackgroundColor.alpha() > 0)
        painter.fillPath(shape, m_shownBackgroundColor);
    if (m_clipsToBounds)
        painter.setClipRect(rect);
    drawContent(painter);
}

void View::drawContent(QPainter &) {}

void View::endEditing()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

QImage View::renderImage(double scale)
{
    layoutIfNeeded();
    const QSize pixels = (m_frame.size() * scale).toSize();
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Qt draws a widget's own effect only as part of its parent, so the clip shape is applied
    // here when the view itself is rendered.
    if (m_effect)
        m_effect->setEnabled(false);
    QWidget::render(&image, QPoint(), QRegion(frameInWidget()), QWidget::DrawChildren);
    if (m_effect) {
        m_effect->setEnabled(true);
        const QPainterPath clip = clipPath();
        if (!clip.isEmpty())
            image = ViewEffect::clipped(image, clip.translated(-QPointF(m_overflow.left(), m_overflow.top())));
    }
    return image;
}

} // namespace platform
