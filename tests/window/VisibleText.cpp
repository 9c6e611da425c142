/*
 * Finds a visible view in a window whose shown text matches an exact string or a regular
 * expression, where a click at the view's centre would actually land on it. shownText reduces each
 * kind of control to the text a person sees: a label's text, a button's title, or a field's or
 * search bar's placeholder only while nothing is typed. Other views give empty text. Both public
 * overloads pass a predicate to one shared search, which walks the window's descendants in
 * findChildren order and returns the first view that passes the visibility, text and hit checks.
 */
#include "window/VisibleText.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <functional>

namespace windowtest {

namespace {

QString shownText(platform::View *view)
{
    if (auto *label = qobject_cast<platform::Label *>(view))
        return label->text();
    if (auto *button = qobject_cast<platform::Button *>(view))
        return button->title();
    if (auto *field = qobject_cast<platform::TextField *>(view))
        return field->text().isEmpty() ? field->placeholder() : QString();
    if (auto *bar = qobject_cast<platform::SearchBar *>(view))
        return bar->field()->text().isEmpty() ? bar->placeholder() : QString();
    return {};
}

bool clickReaches(platform::Window *window, platform::View *view)
{
    // A null target view maps the bounds into window coordinates, so the centre can be compared
    // with the window's own rect and hit test.
    const QPointF centre = view->convertRectToView(view->bounds(), nullptr).center();
    if (!window->rect().contains(centre.toPoint()))
        return false;
    platform::View *hit = window->hitTest(centre);
    if (!hit)
        return false;
    // The control itself, a part of it, or the tappable thing that holds it (a table cell).
    return hit == view || view->isAncestorOf(hit) || (hit != window && hit->isAncestorOf(view));
}

platform::View *reachableViewShowing(platform::Window *window, const std::function<bool(const QString &)> &matches)
{
    const QList<platform::View *> views = window->findChildren<platform::View *>();
    for (platform::View *view : views) {
        if (view->isVisible() && matches(shownText(view)) && clickReaches(window, view))
            return view;
    }
    return nullptr;
}

} // namespace

platform::View *reachableViewShowing(platform::Window *window, const QString &text)
{
    return reachableViewShowing(window, [&](const QString &shown) { return shown == text; });
}

platform::View *reachableViewShowing(platform::Window *window, const QRegularExpression &text)
{
    // Empty text is rejected first, because a pattern such as ".*" would otherwise match every
    // view that shows nothing.
    return reachableViewShowing(window, [&](const QString &shown) { return !shown.isEmpty() && text.match(shown).hasMatch(); });
}

} // namespace windowtest
