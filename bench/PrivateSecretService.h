#pragma once

// A session bus of the benchmark's own, with or without an unlocked keyring serving the Secret
// Service on it, each in a fresh folder: a run finds nothing that an earlier run stored, and
// nothing reaches the keyring of the person who runs the benchmark.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace benchfigures {

class PrivateSecretService
{
public:
    enum class Keyring { Without, With };

    explicit PrivateSecretService(Keyring keyring)
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        // No service folders: nothing is started on demand, so without the keyring nobody
        // serves the Secret Service.
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%1</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)").arg(m_dir.path()).toUtf8());
        config.close();
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                   QStringLiteral("--config-file=") + config.fileName()});
        while (!m_bus.canReadLine() && m_bus.state() != QProcess::NotRunning && m_bus.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty() || keyring == Keyring::Without) {
            m_ready = !m_address.isEmpty();
            return;
        }
        m_keyring.setProcessEnvironment(environment());
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        m_keyring.write("zanq-bench"); // the new keyring's password, on standard input
        m_keyring.closeWriteChannel();
        m_ready = waitForSecretService();
    }

    ~PrivateSecretService()
    {
        if (m_connection) {
            m_connection.reset();
            QDBusConnection::disconnectFromBus(m_address);
        }
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    PrivateSecretService(const PrivateSecretService &) = delete;
    PrivateSecretService &operator=(const PrivateSecretService &) = delete;

    bool isReady() const { return m_ready; }

    // The environment of a process that uses this bus (and keeps its keyring's files here).
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const
    {
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
            base.insert(QString::fromLatin1(name), m_dir.path());
        return base;
    }

private:
    bool waitForSecretService()
    {
        const QString name = QStringLiteral("org.freedesktop.secrets");
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_address));
        if (!m_connection->isConnected())
            return false;
        QDBusServiceWatcher watcher(name, *m_connection, QDBusServiceWatcher::WatchForRegistration);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!m_connection->interface()->isServiceRegistered(name))
            loop.exec();
        return m_connection->interface()->isServiceRegistered(name);
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
    bool m_ready = false;
};

} // namespace benchfigures
