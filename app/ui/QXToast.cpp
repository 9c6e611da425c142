/*
 * Builds a loading overlay and a text toast as plain subviews of the key window and finds them
 * again by exact class and tag instead of keeping pointers. loading() blocks touches on the key
 * window, stacks a dimmed full-window view, a dark box, a spinner and a label with constraints,
 * then animates them in. dismiss() and dismissToast() both run dismissMatching() on the main
 * queue, which re-enables touches and fades the matching subviews out. Removed views are deleted,
 * and QPointer guards let later animation and timer callbacks skip views that are already gone.
 */
#include "app/ui/QXToast.h"

#include "app/ui/UIViewFrame.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <limits>

using platform::Label;
using platform::View;
using platform::Window;

namespace {

Window *keyWindow()
{
    return platform::Application::shared()->keyWindow();
}

// The text's bounding size in the system font of that size, wrapped within the screen width
// less 40 points.
QSizeF measure(const QString &text, double fontSize)
{
    // Empty or null text measures as zero, so its label is just the 20-point padding.
    if (text.isEmpty())
        return QSizeF(0, 0);
    // On a 375-point-wide screen the text wraps at 335 points.
    const double maxWidth = platform::Screen::mainScreen().bounds().width() - 40;
    return platform::boundingTextSize(text, platform::Font::systemFont(fontSize),
                                      QSizeF(maxWidth, std::numeric_limits<float>::max()));
}

template<typename ViewClass>
bool isExactly(const View *view, qint64 tag)
{
    // The class must match exactly, so a Label never counts as a loading overlay even with the
    // same tag; the tag tells apart views of the same class.
    return view && view->metaObject() == &ViewClass::staticMetaObject && view->tag() == tag;
}

bool isLoadingOverlay(const View *view) { return isExactly<View>(view, QXToast::kLoadingTag); }
bool isToast(const View *view) { return isExactly<Label>(view, QXToast::kToastTag); }
// Any exact Label counts here, whatever its tag.
bool isPlainLabel(const View *view) { return view && view->metaObject() == &Label::staticMetaObject; }

void fadeOutAndRemove(View *view, double duration)
{
    // The guard lets the callbacks skip a view deleted while the fade runs, such as a toast that
    // toast() has already replaced.
    QPointer<View> guarded(view);
    platform::Animation::animate(duration, [guarded] { if (guarded) guarded->setAlpha(0); },
                                 [guarded](bool) {
                                     if (!guarded)
                                         return;
                                     guarded->removeFromSuperview();
                                     // Removal alone leaves the object allocated; deleting it here
                                     // ends it.
                                     delete guarded.data();
                                 });
}

// On the main queue: the key window takes touches again and its matching subviews fade out.
void dismissMatching(bool (*matches)(const View *))
{
    platform::MainQueue::async([matches] {
        Window *window = keyWindow();
        if (!window)
            return;
        // Touches come back even when no matching view is found, so dismiss() also undoes a
        // loading() that stopped at the duplicate check.
        window->setUserInteractionEnabled(true);
        for (View *subview : window->subviews()) {
            if (matches(subview))
                fadeOutAndRemove(subview, 0.2);
        }
    });
}

Label *makeLoadingLabel(const QString &text)
{
    const QSizeF size = measure(text, 15);
    auto *label = new Label;
    // The text gets 20 points of padding: text measuring 80 x 18 gives a 100 x 38 label.
    label->setBounds(QRectF(0, 0, size.width() + 20, size.height() + 20));
    label->setCornerRadius(4);
    label->setClipsToBounds(true);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(Qt::white);
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

View *makeSpinner()
{
    auto *spinner = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::WhiteLarge);
    setSize(spinner, QSizeF(37, 37));
    spinner->startAnimating();
    return spinner;
}

} // namespace

void QXToast::loading(const QString &text)
{
    Window *window = keyWindow();
    if (!window)
        return;
    // Touches are blocked before the duplicate check, so a repeated call still leaves the window
    // blocked while stacking no second overlay.
    window->setUserInteractionEnabled(false);
    const QList<View *> subviews = window->subviews();
    // Only the topmost subview is checked: if another view was added above an existing overlay, a
    // second overlay is built.
    if (!subviews.isEmpty() && isLoadingOverlay(subviews.constLast()))
        return;

    auto *overlay = new View;
    overlay->setBackgroundColor(QColor(0, 0, 0, qRound(0.25 * 255)));
    // The overlay does not take touches itself; the blocking comes from the window's flag set
    // above.
    overlay->setUserInteractionEnabled(false);
    overlay->setTag(kLoadingTag);
    // It starts invisible and fades in over 0.15 s after layout.
    overlay->setAlpha(0);

    auto *box = new View;
    box->setBackgroundColor(QColor(0, 0, 0, qRound(0.8 * 255)));
    box->setClipsToBounds(true);
    box->setCornerRadius(6);

    View *spinner = makeSpinner();
    Label *label = makeLoadingLabel(text);

    window->addSubview(overlay);
    overlay->addSubview(box);
    addSubviews(box, {spinner, label});

    // Only the empty text gets the small square box; no text at all still makes room for one.
    const bool emptyText = !text.isNull() && text.isEmpty();
    // Null text gives a 20 x 20 label, so the box is 100 x 77 (width raised to 100, height 20 + 37
    // + 20); a 100 x 38 label gives 100 x 95.
    const QSizeF boxSize = emptyText ? QSizeF(90, 90) : QSizeF(qMax(width(label), 100.0), height(label) + 37 + 20);
    // Raising the spinner 15 points keeps spinner, 8-point gap and label roughly centred in the
    // box; alone in the empty-text box it sits in the exact middle.
    const double spinnerOffset = emptyText ? 0 : -15;
    const QSizeF labelSize = size(label);

    overlay->makeConstraints([&](platform::ConstraintMaker &make) {
        make.center().equalTo(window);
        make.size().equalTo(window);
    });
    box->makeConstraints([&](platform::ConstraintMaker &make) {
        make.center().equalTo(overlay);
        make.size().equalTo(boxSize);
    });
    spinner->makeConstraints([&](platform::ConstraintMaker &make) {
        make.centerX().equalTo(box);
        make.centerY().equalTo(box).offset(spinnerOffset);
        make.size().equalTo(QSizeF(37, 37));
    });
    label->makeConstraints([&](platform::ConstraintMaker &make) {
        make.centerX().equalTo(spinner);
        make.top().equalTo(spinner->mas_bottom()).offset(8);
        make.size().equalTo(labelSize);
    });
    // The constrained frames are applied here, before the fade and scale animations start.
    window->layoutIfNeeded();

    platform::Animation::animate(0.15, [overlay] { overlay->setAlpha(1); });
    // The box pops up from a tenth of its size.
    box->setTransform(QTransform::fromScale(0.1, 0.1));
    // The guard lets the animation block skip the box if it is gone by the time it runs.
    QPointer<View> guardedBox(box);
    platform::Animation::animate(0.2, [guardedBox] { if (guardedBox) guardedBox->setTransform(QTransform()); });
}

void QXToast::dismiss()
{
    dismissMatching(isLoadingOverlay);
}

void QXToast::toast(const QString &text)
{
    // The default keeps the toast up for 1.5 s after it fades in.
    toast(text, 1.5);
}

void QXToast::toast(const QString &text, double delay)
{
    Window *window = keyWindow();
    if (!window)
        return;
    const QSizeF textSize = measure(text, 16);
    auto *label = new Label;
    label->setBounds(QRectF(0, 0, textSize.width() + 20, textSize.height() + 20));
    label->setCornerRadius(4);
    label->setClipsToBounds(true);
    label->setBackgroundColor(QColor(0, 0, 0, qRound(0.6 * 255)));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFont(16));
    label->setTextColor(Qt::white);
    label->setNumberOfLines(0);
    label->setText(text);
    label->setTag(kToastTag);
    // Centred on the window's own bounds, with no constraints.
    label->setCenter(window->bounds().center());

    // Whatever plain label is on top goes, so a toast still showing is replaced.
    const QList<View *> subviews = window->subviews();
    if (!subviews.isEmpty() && isPlainLabel(subviews.constLast())) {
        View *previous = subviews.constLast();
        previous->removeFromSuperview();
        // Deleting the old toast clears the QPointer guards in its pending callbacks, so its
        // delayed fade-out does nothing.
        delete previous;
    }
    window->addSubview(label);

    QPointer<View> guarded(label);
    platform::Animation::animate(0.2, [guarded] { if (guarded) guarded->setAlpha(1); },
                                 [guarded, delay](bool) {
                                     // The wait starts only once the 0.2 s fade-in completes, and
                                     // the fade-out then takes 0.4 s more.
                                     platform::MainQueue::after(delay, guarded.data(), [guarded] {
                                         if (guarded)
                                             fadeOutAndRemove(guarded, 0.4);
                                     });
                                 });
}

void QXToast::dismissToast()
{
    // Like dismiss(), this also re-enables touches on the key window.
    dismissMatching(isToast);
}
