#pragma once

#include <QString>

namespace platform {
class ProgressOverlay;
class View;
}

// Short messages on a progress overlay. With no view they go on the last window of the
// application's window list (the one at the highest level). Messages with an icon hide
// themselves; the blocking overlays stay until hidden.

// The text under the icon of that file name ("error.png", "success.png"), hidden after the
// delay. A missing icon leaves the text alone.
void show(const QString &text, const QString &icon, platform::View *view, float delay);
// The same, hidden after 1 s.
void show(const QString &text, const QString &icon, platform::View *view);
void showError(const QString &text, platform::View *view);
void showSuccess(const QString &text, platform::View *view);
// The error message, hidden after 0.3 s.
void shortShowError(const QString &text, platform::View *view);
void showError(const QString &text);
void showSuccess(const QString &text);

// A blocking overlay with a spinner and the text over a dimmed background; the caller hides it.
platform::ProgressOverlay *showMessage(const QString &text, platform::View *view);
platform::ProgressOverlay *showMessage(const QString &text);
// A blocking overlay with a spinner only, on the last window.
void showStatus();
void hideHUDForView(platform::View *view);
void hideHUD();
