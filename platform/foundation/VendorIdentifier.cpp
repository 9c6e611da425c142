#include "platform/foundation/VendorIdentifier.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"

#include <QFile>
#include <QUuid>

namespace platform {

QString VendorIdentifier::identifierForVendor()
{
    const QString path = AppContainer::filePath(QStringLiteral("Library/VendorIdentifier"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QUuid stored = QUuid::fromString(QString::fromLatin1(file.readAll().trimmed()));
        if (!stored.isNull())
            return stored.toString(QUuid::WithoutBraces).toUpper();
        log(QStringLiteral("vendor identifier: %1 is unreadable; a new identifier replaces it").arg(path));
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!AppContainer::writeFileAtomically(path, identifier.toLatin1()))
        log(QStringLiteral("vendor identifier: cannot write %1").arg(path));
    return identifier;
}

} // namespace platform
