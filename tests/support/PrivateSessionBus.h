#pragma once

// A session bus of its own in a fresh folder, with or without an unlocked keyring serving the
// Secret Service on it: whoever uses it finds nothing an earlier run stored, and nothing reaches
// the keyring of the person who runs it. Header-only and Qt-only, as the benchmarks use it too.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace testsupport {

class PrivateSessionBus
{
public:
    enum class Keyring { Without, With };

    static inline const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");

    explicit PrivateSessionBus(Keyring keyring)
    {
        if (!startDaemon())
            return;
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_address));
        if (keyring == Keyring::With)
            startKeyring();
    }

    ~PrivateSessionBus()
    {
        if (m_connection) {
            m_connection.reset();
            QDBusConnection::disconnectFromBus(m_address);
        }
        for (QProcess *process : {&m_keyring, &m_daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the bus did not start.
    QString address() const { return m_address; }

    // This process's own connection to the bus (not the session bus it was started with).
    QDBusConnection connection() const { return m_connection ? *m_connection : QDBusConnection(QString()); }

    // The environment of a process that uses this bus (and keeps its keyring's files here).
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const
    {
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
            base.insert(QString::fromLatin1(name), m_dir.path());
        return base;
    }

    // Whether the Secret Service's name has (or soon gets) an owner on the bus.
    bool waitForSecretService()
    {
        if (!m_connection || !m_connection->isConnected())
            return false;
        QDBusServiceWatcher watcher(kSecretServiceName, *m_connection, QDBusServiceWatcher::WatchForRegistration);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!m_connection->interface()->isServiceRegistered(kSecretServiceName))
            loop.exec();
        return m_connection->interface()->isServiceRegistered(kSecretServiceName);
    }

private:
    bool startDaemon()
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // No service folders: nothing is started on demand, so without the keyring nobody
        // serves the Secret Service.
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%1</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)").arg(m_dir.path()).toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                       QStringLiteral("--config-file=") + config.fileName()});
        while (!m_daemon.canReadLine() && m_daemon.state() != QProcess::NotRunning && m_daemon.waitForReadyRead(20000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    void startKeyring()
    {
        QProcessEnvironment keyringEnvironment = environment();
        keyringEnvironment.insert(QStringLiteral("HOME"), m_dir.path());
        m_keyring.setProcessEnvironment(keyringEnvironment);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        m_keyring.write("zanq-private"); // the new keyring's password, on standard input
        m_keyring.closeWriteChannel();
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_keyring;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

} // namespace testsupport
