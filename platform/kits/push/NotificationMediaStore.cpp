/*
 * Tracks media folders by notification identifier in the order they were kept and deletes them
 * from disk on release, on destruction, or when trim() finds the bound exceeded. Each folder's
 * size is measured once, when it is kept, and the byte bound is checked against those stored sizes
 * only.
 */
#include "platform/kits/push/NotificationMediaStore.h"

#include "platform/foundation/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace platform {

namespace {

// The bytes of the files in a folder and below it; links are not followed.
qint64 bytesIn(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        bytes += files.fileInfo().size();
    }
    return bytes;
}

} // namespace

NotificationMediaStore::~NotificationMediaStore()
{
    releaseAll();
}

void NotificationMediaStore::keep(const QString &identifier, const QString &folder)
{
    // Keeping an identifier again first deletes its previous folder, so each identifier appears at
    // most once and release() need find only the first match.
    release(identifier);
    m_kept.append({identifier, folder, bytesIn(folder)});
    trim();
}

void NotificationMediaStore::release(const QString &identifier)
{
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept.at(i).identifier == identifier) {
            remove(m_kept.takeAt(i));
            return;
        }
    }
}

void NotificationMediaStore::releaseAll()
{
    for (const Kept &kept : std::as_const(m_kept))
        remove(kept);
    m_kept.clear();
}

qint64 NotificationMediaStore::keptBytes() const
{
    qint64 bytes = 0;
    for (const Kept &kept : m_kept)
        bytes += kept.bytes;
    return bytes;
}

void NotificationMediaStore::trim()
{
    // size > 1 keeps the newest even when it alone passes the bound: a single 50 MB folder stays,
    // while a ninth folder of any size removes the oldest.
    while (m_kept.size() > 1 && (m_kept.size() > MaximumKeptNotifications || keptBytes() > MaximumKeptBytes)) {
        const Kept oldest = m_kept.takeFirst();
        log(QStringLiteral("NotificationMediaStore: removed the media of notification %1 to keep within %2 notifications and %3 MB")
                .arg(oldest.identifier)
                .arg(MaximumKeptNotifications)
                .arg(MaximumKeptBytes / (1024 * 1024)));
        remove(oldest);
    }
}

void NotificationMediaStore::remove(const Kept &kept)
{
    QDir(kept.folder).removeRecursively();
}

} // namespace platform
