#include "platform/ui/View.h"

#include "platform/foundation/FirstFrame.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewEffect.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace platform {

namespace {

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
    const bool hadEffect = m_effect;
    if (!needed) {
        if (m_effect) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_effect = nullptr;
        }
    } else {
        if (!m_effect) {
            m_effect = new ViewEffect;
            setGraphicsEffect(m_effect);
        }
        m_effect->setOpacity(m_shownAlpha);
        m_effect->setTransform(m_shownTransform);
        m_effect->setCentre(QRectF(frameInWidget()).center());
        m_effect->setClipPath(clip);
    }
    if (hadEffect != bool(m_effect))
        syncOpaqueTree();
    else
        syncOpaque();
}

// A view whose background fills its whole widget with an opaque colour tells Qt so, and what
// lies under it is not painted: a full-screen layer over a screen costs one fill, not the
// screen below it as well. Rounded corners or drawing beyond the frame leave pixels of the
// widget to what lies under it, and so does an effect (see-through, moved or clipped) on the
// view or on any view it lies in: Qt judges what an opaque view covers without the effects.
void View::syncOpaque()
{
    bool opaque = !qobject_cast<Window *>(this) && m_shownBackgroundColor.isValid()
        && m_shownBackgroundColor.alpha() == 255 && m_cornerRadius <= 0 && m_overflow.isNull();
    for (const View *view = this; opaque && view; view = view->m_superview)
        opaque = !view->m_effect;
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void View::syncOpaqueTree()
{
    syncOpaque();
    for (View *child : std::as_const(m_subviews))
        child->syncOpaqueTree();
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
    if (!FirstFrame::isPainted())
        if (auto *shown = qobject_cast<Window *>(window()))
            shown->firstPaintPassBegun();
}

void View::drawContent(QPainter &) {}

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
