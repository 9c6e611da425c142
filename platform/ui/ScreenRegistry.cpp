/*
 * Keeps builders by name in one map and renders a named screen by building it into a fresh Window
 * on the stack, running layout, pending events and manual Clock time, then painting that window
 * and any shown windows listed after it into one image.
 */
#include "platform/ui/ScreenRegistry.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMap>
#include <QPainter>

namespace platform {

namespace {

QMap<QString, ScreenRegistry::Builder> &builders()
{
    // A function-local static is made on first use, so registrations from static initialisers in
    // any file find it ready.
    static QMap<QString, ScreenRegistry::Builder> map;
    return map;
}

} // namespace

bool ScreenRegistry::add(const QString &name, Builder builder)
{
    builders().insert(name, std::move(builder));
    return true;
}

QStringList ScreenRegistry::names() { return builders().keys(); }

bool ScreenRegistry::contains(const QString &name) { return builders().contains(name); }

QImage ScreenRegistry::render(const QString &name)
{
    const Builder builder = builders().value(name);
    if (!builder) {
        log(QStringLiteral("ScreenRegistry: no screen named \"%1\"").arg(name));
        return {};
    }
    // The window lives only in this call; it and anything parented to it go when render returns.
    Window window;
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
    builder(&window);
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    if (Clock::isManual())
        Clock::advance(1.0);
    // Laid out again so views moved or added during the events and the clock step are placed
    // before rendering.
    window.layoutIfNeeded();
    const double scale = Screen::mainScreen().scale();
    QImage image = window.renderImage(scale);
    // Shown windows above the screen's (an alert window) are part of what the screen shows.
    QPainter painter(&image);
    // Windows listed before the screen's window are skipped; each shown one after it is drawn over
    // the image in list order.
    bool above = false;
    for (Window *other : Application::shared()->windows()) {
        if (other == &window)
            above = true;
        else if (above && !other->isHidden())
            painter.drawImage(other->frame().topLeft(), other->renderImage(scale));
    }
    return image;
}

} // namespace platform
