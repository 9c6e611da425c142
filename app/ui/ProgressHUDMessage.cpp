/*
 * Shows text messages and blocking overlays on a progress overlay attached to a view, or to the
 * last window in the application's window list when no view is given. The icon variants all go
 * through show(), which puts an image from the overlay's icon folder in custom-view mode and
 * schedules the hide after the delay. Every overlay is set to leave its superview when hidden.
 * showMessage() and showStatus() schedule no hide, so they stay until hideHUD(), hideHUDForView()
 * or the caller hides them.
 */
#include "app/ui/ProgressHUDMessage.h"

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"

using platform::ProgressOverlay;
using platform::View;

namespace {

// The folder of the overlay's own icons among the application's resources.
const QString kIconFolder = QStringLiteral("ProgressHUD.bundle");

// Null when the application has no windows, so each caller checks the result before showing
// anything.
View *lastWindow()
{
    const QList<platform::Window *> windows = platform::Application::shared()->windows();
    return windows.isEmpty() ? nullptr : windows.constLast();
}

} // namespace

void show(const QString &text, const QString &icon, View *view, float delay)
{
    if (!view)
        view = lastWindow();
    if (!view)
        return;
    ProgressOverlay *overlay = ProgressOverlay::showOn(view, true);
    overlay->setLabelText(text);
    overlay->label()->setNumberOfLines(0);
    // The icon path is the folder, a slash and the name, e.g. "ProgressHUD.bundle/error.png".
    overlay->setCustomView(new platform::ImageView(platform::Image::named(kIconFolder + QLatin1Char('/') + icon)));
    overlay->setMode(ProgressOverlay::Mode::CustomView);
    // Without this the overlay would stay in the view tree after the delayed hide below.
    overlay->setRemoveFromSuperviewOnHide(true);
    // The delay is in seconds: 1.0 from the three-argument show() and 0.3 from shortShowError().
    overlay->hide(true, double(delay));
}

void show(const QString &text, const QString &icon, View *view)
{
    show(text, icon, view, 1.0f);
}

void showError(const QString &text, View *view)
{
    show(text, QStringLiteral("error.png"), view);
}

void showSuccess(const QString &text, View *view)
{
    show(text, QStringLiteral("success.png"), view);
}

void shortShowError(const QString &text, View *view)
{
    show(text, QStringLiteral("error.png"), view, 0.3f);
}

void showError(const QString &text)
{
    showError(text, nullptr);
}

void showSuccess(const QString &text)
{
    showSuccess(text, nullptr);
}

ProgressOverlay *showMessage(const QString &text, View *view)
{
    if (!view)
        view = lastWindow();
    if (!view)
        return nullptr;
    ProgressOverlay *overlay = ProgressOverlay::showOn(view, true);
    overlay->setLabelText(text);
    overlay->setRemoveFromSuperviewOnHide(true);
    // Dimmed here; showStatus() shows the same overlay with the background left undimmed.
    overlay->setDimBackground(true);
    return overlay;
}

ProgressOverlay *showMessage(const QString &text)
{
    return showMessage(text, nullptr);
}

void showStatus()
{
    View *view = lastWindow();
    if (!view)
        return;
    ProgressOverlay *overlay = ProgressOverlay::showOn(view, true);
    // Nothing is returned, so only hideHUD() or hideHUDForView() on that window takes it down.
    overlay->setRemoveFromSuperviewOnHide(true);
    overlay->setDimBackground(false);
}

void hideHUDForView(View *view)
{
    // A null view does nothing, so hideHUD() with no windows is a no-op.
    if (view)
        ProgressOverlay::hideFor(view, true);
}

void hideHUD()
{
    hideHUDForView(lastWindow());
}
