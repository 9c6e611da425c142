/*
 * Shows notifications on the desktop through the freedesktop Notifications interface on the
 * session bus. add decides by the foreground probe: in the background, show sends Notify at once;
 * in the foreground, the delegate picks options and present applies the badge and alert. show
 * records each notification the service accepts in m_shown under the id the service returns. The
 * ActionInvoked and NotificationClosed signals remove it again, emitting notificationFinished and,
 * for actions, telling the delegate. Badge changes are also broadcast as a launcher entry signal.
 */
#include "platform/kits/push/UserNotificationCenter.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/push/UserNotificationCenterDelegate.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultService = QStringLiteral("org.freedesktop.Notifications");

// The shared instance; being a QPointer, it lets current make a new one after it is deleted.
QPointer<UserNotificationCenter> g_current;

bool applicationIsActive()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || app->applicationState() != Qt::ApplicationActive)
        return false;
    // A window manager may leave the application active while its window is minimised; the
    // person does not see it then, so a push must reach them on the desktop.
    const QWindow *focused = QGuiApplication::focusWindow();
    // With no focus window, the active state alone decides.
    return !focused || focused->visibility() != QWindow::Minimized;
}

QString desktopEntryName()
{
    const QString name = QGuiApplication::desktopFileName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// Notification services may read the body as simple markup; texts from outside stay text.
QString plainBody(const NotificationContent &content)
{
    const QString text = content.subtitle.isEmpty() ? content.body : content.subtitle + QLatin1Char('\n') + content.body;
    // Escaped after joining, so the subtitle is escaped too; an empty subtitle adds no blank line.
    return text.toHtmlEscaped();
}

QString firstImagePath(const NotificationContent &content)
{
    for (const NotificationAttachment &attachment : content.attachments)
        if (attachment.type.startsWith(QLatin1String("image/")) && attachment.isValid())
            return attachment.url.toLocalFile();
    return {};
}

} // namespace

UserNotificationCenter *UserNotificationCenter::current()
{
    if (!g_current) {
        g_current = new UserNotificationCenter;
        // The reset hook is registered once per process, however many instances are made.
        static const bool resettable = [] {
            TestHooks::onReset([] { delete g_current.data(); });
            return true;
        }();
        Q_UNUSED(resettable);
    }
    return g_current;
}

UserNotificationCenter::UserNotificationCenter(QObject *parent)
    : QObject(parent), m_isForeground(applicationIsActive)
{
    connect(Application::shared(), &Application::applicationIconBadgeNumberChanged, this,
            &UserNotificationCenter::publishBadge);
}

UserNotificationCenter::~UserNotificationCenter() = default;

QString UserNotificationCenter::serviceName()
{
    const QString configured = Configuration::instance().string(QStringLiteral("desktopNotificationService")).trimmed();
    return configured.isEmpty() ? kDefaultService : configured;
}

void UserNotificationCenter::setDelegate(UserNotificationCenterDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    // Remembered so delegate() can tell a deleted QObject delegate from one that never was a
    // QObject; a plain delegate is not tracked and must outlive its registration.
    m_delegateIsObject = !m_delegateObject.isNull();
}

UserNotificationCenterDelegate *UserNotificationCenter::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void UserNotificationCenter::setForegroundProbe(std::function<bool()> probe)
{
    // An empty probe restores the default check.
    m_isForeground = probe ? std::move(probe) : std::function<bool()>(applicationIsActive);
}

QList<UserNotification> UserNotificationCenter::deliveredNotifications() const
{
    return m_shown.values();
}

void UserNotificationCenter::add(const NotificationRequest &request, std::function<void(bool)> reached)
{
    UserNotification notification{QDateTime::currentDateTimeUtc(), request};
    QPointer<UserNotificationCenter> self(this);
    // Passes the result on, then emits notificationFinished unless a desktop notification with
    // this identifier is still open, so a notification presented without an alert, or one the
    // service refused, finishes at once.
    auto report = [self, reached, identifier = request.identifier](bool value) {
        if (reached)
            reached(value);
        if (self && !self->isShown(identifier))
            emit self->notificationFinished(identifier);
    };
    // In the background the delegate is not asked, and the notification is shown as it is.
    if (!m_isForeground()) {
        show(notification, report);
        return;
    }
    UserNotificationCenterDelegate *listener = delegate();
    if (!listener) {
        // With no delegate, a foreground notification is not shown at all and is reported as not
        // reached.
        report(false);
        return;
    }
    // The delegate may answer late or never; the options apply once, whenever it answers.
    auto answered = std::make_shared<bool>(false);
    listener->userNotificationCenter(this, notification, [self, answered, notification, report](int options) {
        if (*answered || !self)
            return;
        *answered = true;
        self->present(notification, options, report);
    });
}

void UserNotificationCenter::present(const UserNotification &notification, int options, std::function<void(bool)> reached)
{
    log(QStringLiteral("UserNotificationCenter: foreground notification %1 presented with options %2")
            .arg(notification.request.identifier)
            .arg(options));
    const NotificationContent &content = notification.request.content;
    // With Alert, show sets the badge anyway, whether or not Badge was chosen.
    if ((options & UserNotificationCenterDelegate::Badge) && content.badge)
        Application::shared()->setApplicationIconBadgeNumber(*content.badge);
    if (options & UserNotificationCenterDelegate::Alert) {
        // A foreground notification counts as reached once the delegate asked for an alert,
        // whether or not the desktop service shows it.
        show(notification, [reached](bool) { reached(true); });
        return;
    }
    reached(true);
}

void UserNotificationCenter::show(const UserNotification &notification, std::function<void(bool)> reached)
{
    const NotificationContent &content = notification.request.content;
    if (content.badge)
        Application::shared()->setApplicationIconBadgeNumber(*content.badge);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logOnce(QStringLiteral("no session bus, so no desktop notifications"));
        reached(false);
        return;
    }
    const QString service = serviceName();
    // Signal subscriptions are made once per service name, so the configured service may change
    // between calls.
    listenTo(service);

    QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntryName()}};
    const QString image = firstImagePath(content);
    if (!image.isEmpty())
        hints.insert(QStringLiteral("image-path"), image);
    const QString summary = content.title.isEmpty() ? QCoreApplication::applicationName() : content.title;
    QDBusMessage call = QDBusMessage::createMethodCall(service, kNotificationsPath, kNotificationsInterface,
                                                       QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaces id 0 (a new notification), icon,
    // summary, body, action key and label pairs, hints, and timeout -1 (the service's default).
    call << QCoreApplication::applicationName() << uint(0) << QString() << summary << plainBody(content)
         << QStringList{NotificationResponse::DefaultActionIdentifier, QStringLiteral("查看")} << hints << int(-1);

    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notification, reached] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            logOnce(QStringLiteral("no desktop notification service answers (%1)").arg(reply.error().name()));
            reached(false);
            return;
        }
        // A success re-enables the one-time failure log.
        m_loggedNoService = false;
        // The service's id is the key that the action and close signals carry.
        m_shown.insert(reply.value(), notification);
        reached(true);
    });
}

void UserNotificationCenter::listenTo(const QString &service)
{
    if (m_listenedServices.contains(service))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(service, kNotificationsPath, kNotificationsInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(service, kNotificationsPath, kNotificationsInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    m_listenedServices.insert(service);
}

void UserNotificationCenter::actionInvoked(uint id, const QString &actionKey)
{
    if (!m_shown.contains(id))
        return; // another program's notification
    // take removes it first, so a later NotificationClosed for the same id emits nothing more.
    const NotificationResponse response{m_shown.take(id), actionKey};
    emit notificationFinished(response.notification.request.identifier);
    // Opening it brings the window to the person, also from the task bar.
    if (actionKey == NotificationResponse::DefaultActionIdentifier)
        Application::shared()->bringToFront();
    if (UserNotificationCenterDelegate *listener = delegate())
        listener->userNotificationCenter(this, response, [] {});
}

void UserNotificationCenter::notificationClosed(uint id, uint)
{
    // A close for any reason only ends the notification; the delegate is not told.
    if (m_shown.contains(id))
        emit notificationFinished(m_shown.take(id).request.identifier);
}

bool UserNotificationCenter::isShown(const QString &identifier) const
{
    // A linear scan over the open notifications, matched by request identifier.
    return std::any_of(m_shown.cbegin(), m_shown.cend(),
                       [&identifier](const UserNotification &shown) { return shown.request.identifier == identifier; });
}

// The launcher's count, as docks and panels that show one read it.
void UserNotificationCenter::publishBadge(qint64 count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The object path is the MD5 hex of the application URI, so every instance of the application
    // signals on the same path; count-visible hides the badge at zero or below.
    const QString appUri = QStringLiteral("application://%1.desktop").arg(desktopEntryName());
    const QString path = QStringLiteral("/com/canonical/unity/launcherentry/")
        + QString::fromLatin1(QCryptographicHash::hash(appUri.toUtf8(), QCryptographicHash::Md5).toHex());
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << appUri << QVariantMap{{QStringLiteral("count"), count}, {QStringLiteral("count-visible"), count > 0}};
    bus.send(signal);
}

void UserNotificationCenter::logOnce(const QString &line)
{
    if (m_loggedNoService)
        return;
    // One flag covers both failures, no session bus and no answering service.
    m_loggedNoService = true;
    log(QStringLiteral("UserNotificationCenter: ") + line);
}

} // namespace platform
