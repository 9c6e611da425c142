#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace platform {

struct Notification
{
    QString name;
    QVariant object;        // invalid = no object
    QVariantMap userInfo;
};

// The in-process notification centre: posts by name, delivered synchronously on the posting
// thread to every block observer of that name, whatever the sender, in the order the observers
// were added. An observer removed during a delivery (itself or another) is not called after
// its removal.
class NotificationCenter
{
public:
    using Token = quint64;
    using Block = std::function<void(const Notification &)>;

    static NotificationCenter *defaultCenter();

    // The observer lives until removeObserver(token) or until `context` (when given) is destroyed.
    Token addObserver(const QString &name, QObject *context, Block block);
    void removeObserver(Token token);
    void removeObservers(QObject *context);

    void post(const QString &name, const QVariant &object = QVariant(), const QVariantMap &userInfo = {});

    // Test isolation.
    void removeAll();
    int observerCount(const QString &name) const;

private:
    NotificationCenter() = default;
    struct Entry { Token token; QString name; QPointer<QObject> context; bool hasContext; Block block; };
    QList<Entry> m_entries;
    Token m_next = 1;
    mutable QMutex m_mutex;

    QList<Entry> takeDeadContexts();
};

} // namespace platform
