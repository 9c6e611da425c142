#pragma once

#include <QList>
#include <QString>

namespace platform {

// Keeps the media folders of delivered notifications, each while its notification may still need
// it, within a bound: at most MaximumKeptNotifications folders and MaximumKeptBytes of files in
// them. Past either the oldest go first; the newest is always kept. A folder released (its
// notification was not shown, or was closed or opened) goes at once.
class NotificationMediaStore
{
public:
    static constexpr int MaximumKeptNotifications = 8;
    static constexpr qint64 MaximumKeptBytes = 40 * 1024 * 1024;

    NotificationMediaStore() = default;
    ~NotificationMediaStore();
    NotificationMediaStore(const NotificationMediaStore &) = delete;
    NotificationMediaStore &operator=(const NotificationMediaStore &) = delete;

    // Takes over `folder`, the media of the notification `identifier`; removes it when released,
    // when it grows too old for the bound, or when the store goes.
    void keep(const QString &identifier, const QString &folder);
    void release(const QString &identifier);
    void releaseAll();

    int keptCount() const { return int(m_kept.size()); }
    qint64 keptBytes() const;

private:
    struct Kept
    {
        QString identifier;
        QString folder;
        qint64 bytes = 0;
    };

    void trim();
    static void remove(const Kept &kept);

    QList<Kept> m_kept; // oldest first
};

} // namespace platform
