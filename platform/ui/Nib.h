#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// Named interface layouts of the application: each is a builder that makes the layout's
// top-level objects, in the layout's order. The application registers its layouts at start-up
// (or from static initialisers); loading a layout builds a fresh set of objects each time.
class Nib
{
public:
    using Builder = std::function<QList<QObject *>()>;

    static void registerNib(const QString &name, Builder builder);
    static bool exists(const QString &name);
    // The top-level objects of the layout, owned by the caller; empty (and logged) when no
    // layout has that name.
    static QList<QObject *> instantiate(const QString &name);
};

} // namespace platform
