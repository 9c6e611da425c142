/*
 * Maps screen class names to factories: add() registers one, replacing any already under that
 * name, and make() calls the factory, or logs and answers null when the name is unknown.
 */
#include "platform/ui/ViewControllerClasses.h"

#include "platform/foundation/Log.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, ViewControllerClasses::Factory> &factories()
{
    // Built on first call, so an add() made from a static initialiser in another file finds it
    // already constructed.
    static QHash<QString, ViewControllerClasses::Factory> known;
    return known;
}

} // namespace

bool ViewControllerClasses::add(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
    return true;
}

ViewController *ViewControllerClasses::make(const QString &className)
{
    const Factory factory = factories().value(className);
    if (!factory) {
        log(QStringLiteral("ViewControllerClasses: no screen class named \"%1\"").arg(className));
        return nullptr;
    }
    return factory();
}

} // namespace platform
