/*
 * Returns the vendor identifier stored in the container file when that file holds a parseable
 * UUID, and otherwise makes a new random one, writes it back and returns it. A missing file is
 * replaced silently, while an unparseable or unreadable existing file is logged first.
 */
#include "platform/foundation/VendorIdentifier.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

#include <QFileInfo>
#include <QUuid>

namespace platform {

QString VendorIdentifier::identifierForVendor()
{
    const QString path = AppContainer::filePath(QStringLiteral("Library/VendorIdentifier"));
    QByteArray bytes;
    QString why;
    if (RegularFile::readAll(path, kMaximumFileBytes, &bytes, &why)) {
        const QUuid stored = QUuid::fromString(QString::fromLatin1(bytes.trimmed()));
        if (!stored.isNull())
            return stored.toString(QUuid::WithoutBraces).toUpper();
        log(QStringLiteral("vendor identifier: %1 is unreadable; a new identifier replaces it").arg(path));
    } else if (QFileInfo::exists(path)) {
        log(QStringLiteral("vendor identifier: %1 is not read (%2); a new identifier replaces it").arg(path, why));
    }
    // Returned even when the write below fails, so a failed write only means the next call makes
    // yet another identifier.
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!AppContainer::writeFileAtomically(path, identifier.toLatin1()))
        log(QStringLiteral("vendor identifier: cannot write %1").arg(path));
    return identifier;
}

} // namespace platform
