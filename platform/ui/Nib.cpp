/*
 * Keeps one process-wide map from layout name to builder; registering a name again replaces its
 * builder, and instantiate calls the builder anew on every request.
 */
#include "platform/ui/Nib.h"

#include "platform/foundation/Log.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, Nib::Builder> &registry()
{
    static QHash<QString, Nib::Builder> builders;
    return builders;
}

} // namespace

void Nib::registerNib(const QString &name, Builder builder)
{
    registry().insert(name, std::move(builder));
}

bool Nib::exists(const QString &name)
{
    return registry().contains(name);
}

QList<QObject *> Nib::instantiate(const QString &name)
{
    const auto found = registry().constFind(name);
    // A registered but empty builder counts as missing.
    if (found == registry().constEnd() || !*found) {
        log(QStringLiteral("Nib: no layout named \"%1\"").arg(name));
        return {};
    }
    return (*found)();
}

} // namespace platform
