/*
 * Static helpers add an overlay on top of a view, find the last one added and hide it for removal.
 * show() and hide() set m_showing and change alpha, faded through Animation when asked; every hide
 * ends in finishHiding, which hides the view, emits wasHidden and, when removal is set, removes
 * and deletes the overlay. A delayed hide waits on a MainQueue token that show() or a newer
 * delayed hide cancels. Each layout pass resizes the overlay to its superview and sizes the
 * centred box from the indicator and the text.
 */
#include "platform/ui/ProgressOverlay.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {
constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kFade = 0.3;
} // namespace

ProgressOverlay *ProgressOverlay::showOn(View *view, bool animated)
{
    if (!view)
        return nullptr;
    // The new overlay starts at the view's size and transparent; show() makes it visible.
    auto *overlay = new ProgressOverlay(view);
    view->addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

ProgressOverlay *ProgressOverlay::overlayFor(View *view)
{
    if (!view)
        return nullptr;
    const auto subviews = view->subviews();
    // Scanning from the end of the subview list finds the overlay added last first.
    for (auto it = subviews.crbegin(); it != subviews.crend(); ++it) {
        if (auto *overlay = qobject_cast<ProgressOverlay *>(*it))
            return overlay;
    }
    return nullptr;
}

bool ProgressOverlay::hideFor(View *view, bool animated)
{
    ProgressOverlay *overlay = overlayFor(view);
    if (!overlay)
        return false;
    // hideFor always removes and deletes the overlay once hidden, whatever its own setting.
    overlay->setRemoveFromSuperviewOnHide(true);
    overlay->hide(animated);
    return true;
}

ProgressOverlay::ProgressOverlay(View *view)
    : View(view ? QRectF(QPointF(0, 0), view->bounds().size()) : QRectF())
    , m_box(new View)
    , m_spinner(new ActivityIndicatorView(ActivityIndicatorView::Style::WhiteLarge))
    , m_label(new Label)
{
    m_box->setBackgroundColor(QColor(0, 0, 0, 204));
    m_box->setCornerRadius(5);
    m_box->setClipsToBounds(true);
    // The box takes no touches, so touches on it reach the overlay itself.
    m_box->setUserInteractionEnabled(false);
    m_label->setFont(Font::boldSystemFont(16));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setNumberOfLines(1);
    m_box->addSubview(m_spinner);
    m_box->addSubview(m_label);
    addSubview(m_box);
    m_spinner->startAnimating();
    // Fully transparent until show() raises alpha.
    setAlpha(0);
}

// The spinner runs only in Indeterminate mode and the custom view shows only in CustomView mode;
// Text mode leaves the label alone.
void ProgressOverlay::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::Indeterminate)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
    if (m_customView)
        m_customView->setHidden(mode != Mode::CustomView);
    setNeedsLayout();
}

void ProgressOverlay::setLabelText(const QString &text)
{
    m_label->setText(text);
    setNeedsLayout();
}

QString ProgressOverlay::labelText() const { return m_label->text(); }

void ProgressOverlay::setCustomView(View *view)
{
    // Setting the current view again must not delete it, so it returns early.
    if (m_customView == view)
        return;
    // If the old view was already destroyed elsewhere, the QPointer is null and delete does
    // nothing.
    delete m_customView.data();
    m_customView = view;
    if (view) {
        m_box->addSubview(view);
        view->setHidden(m_mode != Mode::CustomView);
    }
    setNeedsLayout();
}

void ProgressOverlay::setDimBackground(bool dim)
{
    m_dimBackground = dim;
    setBackgroundColor(dim ? QColor(0, 0, 0, 80) : QColor());
}

void ProgressOverlay::show(bool animated)
{
    // A pending delayed hide is cancelled, so showing wins over an earlier hide(animated, delay).
    if (m_delayedHide) {
        MainQueue::cancel(m_delayedHide);
        m_delayedHide = 0;
    }
    // Set before the fade-in, so the completion of an earlier fade-out sees the overlay showing
    // and skips finishHiding.
    m_showing = true;
    setHidden(false);
    if (animated)
        Animation::animate(kFade, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void ProgressOverlay::hide(bool animated)
{
    // Hiding an overlay that is not showing does nothing, so wasHidden comes once per shown
    // period.
    if (!m_showing)
        return;
    m_showing = false;
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    QPointer<ProgressOverlay> self(this);
    // The completion checks that the overlay still exists and that no show() came during the fade.
    Animation::animate(kFade, [this] { setAlpha(0); }, [self](bool) {
        if (self && !self->m_showing)
            self->finishHiding();
    });
}

void ProgressOverlay::hide(bool animated, double afterDelay)
{
    if (m_delayedHide)
        MainQueue::cancel(m_delayedHide);
    // A negative delay counts as zero; the callback clears its token first, so a later show() does
    // not cancel a token that already fired.
    m_delayedHide = MainQueue::after(qMax(0.0, afterDelay), this, [this, animated] {
        m_delayedHide = 0;
        hide(animated);
    });
}

void ProgressOverlay::finishHiding()
{
    setHidden(true);
    emit wasHidden();
    if (m_removeOnHide) {
        removeFromSuperview();
        deleteLater();
    }
}

QRectF ProgressOverlay::boxFrame() const { return m_box->frame(); }

void ProgressOverlay::layoutSubviews()
{
    View::layoutSubviews();
    if (superview())
        setFrame(QRectF(QPointF(0, 0), superview()->bounds().size()));
    const QSizeF area = frame().size();
    // Text may use the width less four margins: 375 points give 295.
    const double maxWidth = qMax(0.0, area.width() - 4 * kMargin);

    View *indicator = nullptr;
    if (m_mode == Mode::Indeterminate)
        indicator = m_spinner;
    else if (m_mode == Mode::CustomView)
        indicator = m_customView;
    QSizeF indicatorSize = indicator ? indicator->frame().size() : QSizeF(0, 0);
    // A custom view with no frame size takes its intrinsic size; a negative intrinsic width means
    // none, giving zero.
    if (indicator == m_customView && m_customView && indicatorSize.isEmpty()) {
        const QSizeF natural = m_customView->intrinsicContentSize();
        indicatorSize = natural.width() >= 0 ? natural : QSizeF(0, 0);
    }

    const bool hasText = !m_label->text().isEmpty();
    m_label->setNumberOfLines(m_label->numberOfLines());
    QSizeF textSize = hasText ? m_label->sizeThatFits(QSizeF(maxWidth, 0)) : QSizeF(0, 0);
    textSize.setWidth(qMin(textSize.width(), maxWidth));

    const double contentWidth = qMax(indicatorSize.width(), textSize.width());
    double contentHeight = indicatorSize.height() + textSize.height();
    // Padding goes only between two present parts. Example: a 37 x 37 spinner over 120 x 20 text
    // gives content 120 x 61 and a 160 x 101 box, centred in the overlay.
    if (indicatorSize.height() > 0 && textSize.height() > 0)
        contentHeight += kPadding;
    const double boxWidth = contentWidth + 2 * kMargin;
    const double boxHeight = contentHeight + 2 * kMargin;
    const QRectF box((area.width() - boxWidth) / 2, (area.height() - boxHeight) / 2, boxWidth, boxHeight);
    m_box->setFrame(box);
    double y = kMargin;
    if (indicator) {
        indicator->setFrame(QRectF((boxWidth - indicatorSize.width()) / 2, y, indicatorSize.width(),
                                   indicatorSize.height()));
        // In that example the spinner sits at (61.5, 20) and the label at (20, 61) inside the box.
        y += indicatorSize.height() + (textSize.height() > 0 ? kPadding : 0);
    }
    // With no text the label is zero-sized at y, centred in the box.
    m_label->setFrame(QRectF((boxWidth - textSize.width()) / 2, y, textSize.width(), textSize.height()));
}

} // namespace platform
