/*
 * Draws the dimmed scanning frame and moves its scan line with a main-queue timer that reschedules
 * itself. Each step adds to m_progress about sixty times a second and asks for a repaint.
 * drawContent works out the whole picture from bounds() and m_progress on every paint. addTimer
 * starts the chain only when no token is held. step stores the token of the next call, so
 * removeTimer (which the destructor also runs) cancels whichever call is pending and clears the
 * token that isAnimating reads.
 */
#include "platform/kits/scanning/ScanningView.h"

#include "platform/ui/Image.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

// One step per sixtieth of a second. Each step adds 1/120, so a sweep from 0 to past 1 takes about
// 120 steps, which is two seconds.
constexpr double kStepSeconds = 1.0 / 60;
// A full sweep of the square takes two seconds.
constexpr double kStepProgress = kStepSeconds / 2;
// Each corner mark is two bars, 18 long and 3 thick. The scan line is 2 high.
constexpr double kCornerLength = 18;
constexpr double kCornerWidth = 3;
constexpr double kLineHeight = 2;

} // namespace

ScanningView::ScanningView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(QColor());
}

ScanningView::~ScanningView()
{
    // The pending step captures this, so it is cancelled before the view goes away.
    removeTimer();
}

void ScanningView::setScanningImageName(const QString &name)
{
    m_imageName = name;
    update();
}

void ScanningView::setScanningAnimationStyle(AnimationStyle style)
{
    m_style = style;
    update();
}

void ScanningView::setCornerColor(const QColor &color)
{
    m_cornerColor = color;
    update();
}

void ScanningView::addTimer()
{
    // Without this guard a second call would start a second chain, and the line would move at
    // double speed.
    if (m_timer)
        return;
    m_timer = MainQueue::after(kStepSeconds, this, [this] { step(); });
}

void ScanningView::removeTimer()
{
    if (m_timer)
        MainQueue::cancel(m_timer);
    // A zero token is what isAnimating reads as stopped.
    m_timer = 0;
}

void ScanningView::step()
{
    m_progress += kStepProgress;
    // Once past 1 the line wraps back to the top instead of stopping at the bottom.
    if (m_progress > 1)
        m_progress = 0;
    update();
    // Each step replaces the token, so m_timer always names the call that is still pending.
    m_timer = MainQueue::after(kStepSeconds, this, [this] { step(); });
}

QRectF ScanningView::scanFrame() const
{
    // The side is 70% of the width and the square is centred across. Its top sits at 20% of the
    // height. For example, a 300×600 view gives a side of 210 at (45, 120). The height does not
    // limit the side.
    const double side = bounds().width() * 0.7;
    return QRectF((bounds().width() - side) / 2, bounds().height() * 0.2, side, side);
}

void ScanningView::drawContent(QPainter &painter)
{
    const QRectF square = scanFrame();
    painter.setRenderHint(QPainter::Antialiasing);

    // Two rectangles in one path fill by the default odd-even rule, so the square becomes a hole
    // and only the area outside it is dimmed.
    QPainterPath outside;
    outside.addRect(bounds());
    outside.addRect(square);
    painter.fillPath(outside, QColor(0, 0, 0, 128));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 0.5));
    painter.drawRect(square);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_cornerColor);
    const double l = kCornerLength;
    const double w = kCornerWidth;
    // Horizontal bars (l by w) and upright bars (w by l). The right and bottom bars are pulled
    // back by their length or thickness, so every bar lies inside the square, flush with its
    // edges.
    const QPointF corners[] = {square.topLeft(), square.topRight() - QPointF(l, 0),
                               square.bottomLeft() - QPointF(0, w), square.bottomRight() - QPointF(l, w)};
    const QPointF uprights[] = {square.topLeft(), square.topRight() - QPointF(w, 0),
                                square.bottomLeft() - QPointF(0, l), square.bottomRight() - QPointF(w, l)};
    for (const QPointF &corner : corners)
        painter.drawRect(QRectF(corner, QSizeF(l, w)));
    for (const QPointF &upright : uprights)
        painter.drawRect(QRectF(upright, QSizeF(w, l)));

    // The line's top runs from the square's top at progress 0 to height minus 2 below it at
    // progress 1, so the line stays inside. For example, a square of 210 at top 120 and progress
    // 0.5 gives 224.
    const double lineY = square.top() + m_progress * (square.height() - kLineHeight);
    const QImage image = m_imageName.isEmpty() ? QImage() : Image::named(m_imageName);
    if (!image.isNull()) {
        // The image's bottom sits on the line's bottom. The grid style stretches the image from
        // the square's top down to the line; otherwise the image keeps its own point height and
        // trails above the line.
        const double height = m_style == AnimationStyle::Grid ? lineY - square.top() + kLineHeight : Image::pointSize(image).height();
        painter.drawImage(QRectF(square.left(), lineY + kLineHeight - height, square.width(), height), image);
        // An image replaces both the grid and the glow line.
        return;
    }
    if (m_style == AnimationStyle::Grid) {
        // The grid covers only the part already swept. It fades from clear at the top to alpha 140
        // at the line. At progress 0 the band has no height.
        const QRectF band(square.left(), square.top(), square.width(), lineY - square.top());
        QLinearGradient fade(band.topLeft(), band.bottomLeft());
        QColor clear = m_cornerColor;
        clear.setAlpha(0);
        QColor strong = m_cornerColor;
        strong.setAlpha(140);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, strong);
        painter.setPen(QPen(QBrush(fade), 0.8));
        // Grid lines run every 10 points, starting at the band's left and top edges.
        for (double x = band.left(); x <= band.right(); x += 10)
            painter.drawLine(QPointF(x, band.top()), QPointF(x, band.bottom()));
        for (double y = band.top(); y <= band.bottom(); y += 10)
            painter.drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
        painter.setPen(Qt::NoPen);
    }
    // A horizontal gradient: clear at both sides and the full corner colour in the middle.
    QLinearGradient glow(QPointF(square.left(), 0), QPointF(square.right(), 0));
    QColor edge = m_cornerColor;
    edge.setAlpha(0);
    glow.setColorAt(0, edge);
    glow.setColorAt(0.5, m_cornerColor);
    glow.setColorAt(1, edge);
    painter.setBrush(glow);
    painter.drawRect(QRectF(square.left(), lineY, square.width(), kLineHeight));
}

} // namespace platform
