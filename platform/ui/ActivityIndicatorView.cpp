/*
 * Draws twelve spokes whose opacity rises around the circle. While the view animates, a timer
 * moves the brightest spoke on by one every 80 ms. startAnimating and stopAnimating tie the view's
 * visibility to m_hidesWhenStopped.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/SystemColors.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : m_style(style)
    , m_color(style == Style::Gray ? kGrayColor : QColor(Qt::white))
    , m_repaint(new QTimer(this))
{
    setUserInteractionEnabled(false);
    // WhiteLarge is 37 points square, the other styles 20, the same sides that
    // intrinsicContentSize reports.
    const double side = style == Style::WhiteLarge ? 37 : 20;
    setFrame(QRectF(0, 0, side, side));
    setHidden(true);
    // Only the drawing turns with this timer; nothing else depends on it.
    m_repaint->setInterval(80);
    connect(m_repaint, &QTimer::timeout, this, [this] {
        // The step wraps through 0..11, so one full turn takes 12 × 80 = 960 ms.
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating, the view stays visible; the new setting takes effect at the next stop.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
    m_repaint->start();
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    m_repaint->stop();
    if (m_hidesWhenStopped)
        setHidden(true);
}

QSizeF ActivityIndicatorView::intrinsicContentSize() const
{
    const double side = m_style == Style::WhiteLarge ? 37 : 20;
    return QSizeF(side, side);
}

void ActivityIndicatorView::drawContent(QPainter &painter)
{
    const QRectF area(QPointF(0, 0), frame().size());
    const double radius = qMin(area.width(), area.height()) / 2;
    painter.translate(area.center());
    // The pen is at least 2 wide: a 20-point view has radius 10, and 10 / 6 ≈ 1.67 rounds up to
    // the 2.
    QPen pen(m_color, qMax(2.0, radius / 6), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        QColor spoke = m_color;
        // Factor 0.25 + 0.75 × ((i + 12 − step) % 12) / 11: at step 0 spoke 0 gets 0.25 and spoke
        // 11 gets 1; the +12 keeps the modulo non-negative. The brightest spoke is the one just
        // before `step`.
        spoke.setAlphaF(m_color.alphaF() * (0.25 + 0.75 * ((i + 12 - m_step) % 12) / 11.0));
        pen.setColor(spoke);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        // Twelve turns of 30 degrees make 360, so each spoke lands on its own clock position.
        painter.rotate(30);
    }
}

} // namespace platform
