/*
 * Runs each notification request in its own host process through a HostRun parented to the
 * ExtensionHost. The request goes to standard input as one JSON line, standard error is copied to
 * the log, and the first line of standard output is read as the delivered content. Two timers
 * bound a run: one sends an expire command at the deadline, the other ends the host after the
 * grace period. Every path ends in finish(), which kills a live process and posts the delivery
 * before the run deletes itself.
 */
#include "platform/kits/ExtensionHost.h"

#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/ValueHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace platform {

namespace {

constexpr double kDefaultDeadlineSeconds = 30;
// Cap on collected standard output, 16 MiB; past it the run ends and the unchanged content is
// delivered.
constexpr qint64 kLongestOutput = 16 * 1024 * 1024;

void hostLog(const QString &line)
{
    log(QStringLiteral("ExtensionHost: ") + line);
}

// A blank configured value, after trimming, falls back to the given file name in the program's own
// folder.
QString configuredPath(const char *key, const QString &besideProgram)
{
    const QString configured = Configuration::instance().string(QString::fromLatin1(key)).trimmed();
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + besideProgram : configured;
}

// One request in one host process.
class HostRun : public QObject
{
public:
    // The request line is built now from a copy, and the unchanged content is kept for every
    // failure path.
    HostRun(const NotificationRequest &request, ExtensionHost::Delivered delivered, QObject *parent)
        : QObject(parent), m_unchanged(request.content), m_delivered(std::move(delivered)), m_process(new QProcess(this))
    {
        m_request = variantToJson(QVariantMap{{QStringLiteral("identifier"), request.identifier},
                                              {QStringLiteral("content"), request.content.toVariant()}})
            + '\n';
        m_identifier = request.identifier;
    }

    void start(const QString &folder)
    {
        // An empty folder means the temporary folder could not be made; the run still delivers,
        // through end().
        if (folder.isEmpty()) {
            end(QStringLiteral("no private folder for the host"));
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), folder);
        environment.insert(QStringLiteral("ZANQ_HOME"), folder + QStringLiteral("/home"));
        // The host gets the private folder as its temporary and home folders and does not inherit
        // the configuration variable.
        environment.remove(QStringLiteral("ZANQ_CONFIG"));
        m_process->setProcessEnvironment(environment);
        m_process->setWorkingDirectory(folder);
        connect(m_process, &QProcess::readyReadStandardError, this, &HostRun::copyLog);
        connect(m_process, &QProcess::readyReadStandardOutput, this, &HostRun::collectOutput);
        connect(m_process, &QProcess::finished, this, &HostRun::finished);
        // Only a start failure ends the run here; other process errors are left to finished() or
        // to the timers.
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                end(QStringLiteral("the host did not start (%1)").arg(m_process->errorString()));
        });

        const double deadline = ExtensionHost::deadlineSeconds();
        // Both callbacks check m_done, expire() directly and end() through its guard, so a timer
        // firing after delivery does nothing.
        MainQueue::after(deadline, this, [this] { expire(); });
        MainQueue::after(deadline + ExtensionHost::GraceSeconds, this,
                         [this] { end(QStringLiteral("the plug-in did not deliver in time; host ended")); });

        m_process->start(ExtensionHost::hostProgram(), {ExtensionHost::plugin()});
        m_process->write(m_request);
    }

    bool isRunning() const { return !m_done; }

private:
    void expire()
    {
        if (m_done)
            return;
        hostLog(QStringLiteral("notification %1: time is up").arg(m_identifier));
        // The plug-in is told of the deadline but not stopped; the grace timer ends it
        // GraceSeconds later if it still has not delivered.
        m_process->write("{\"command\":\"expire\"}\n");
    }

    void copyLog()
    {
        const QList<QByteArray> lines = m_process->readAllStandardError().split('\n');
        for (const QByteArray &line : lines)
            if (!line.trimmed().isEmpty())
                log(QStringLiteral("extension: ") + QString::fromUtf8(line));
    }

    void collectOutput()
    {
        m_output += m_process->readAllStandardOutput();
        // Checked after each read, so output can pass the cap by at most one read before the run
        // ends.
        if (m_output.size() > kLongestOutput)
            end(QStringLiteral("the plug-in wrote too much; host ended"));
    }

    void finished(int exitCode, QProcess::ExitStatus exitStatus)
    {
        if (m_done)
            return;
        collectOutput();
        copyLog();
        bool ok = false;
        // Only the first line counts; with no newline, indexOf gives -1 and left(-1) takes the
        // whole output.
        const QByteArray line = m_output.left(m_output.indexOf('\n'));
        const NotificationContent content = NotificationContent::fromVariant(jsonToVariant(line, &ok), &ok);
        // Readable content with a crash or a non-zero exit still falls back to the unchanged
        // content.
        if (exitStatus != QProcess::NormalExit || exitCode != 0 || !ok) {
            end(QStringLiteral("the host ended without content (%1, status %2)")
                    .arg(exitStatus == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exited"))
                    .arg(exitCode));
            return;
        }
        finish(content);
    }

    // Ends the host and delivers the unchanged content.
    void end(const QString &why)
    {
        if (m_done)
            return;
        hostLog(QStringLiteral("notification %1: %2; showing it unchanged").arg(m_identifier, why));
        finish(m_unchanged);
    }

    void finish(const NotificationContent &content)
    {
        // Marked done and disconnected first, so the kill below cannot re-enter finished() or the
        // error handler.
        m_done = true;
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000); // a killed process ends at once; reap it
        }
        ExtensionHost::Delivered delivered = std::move(m_delivered);
        // Posted with the ExtensionHost as context rather than this run, which is deleted next;
        // the caller hears only after the current call has returned.
        MainQueue::after(0, parent(), [content, delivered] { delivered(content); });
        deleteLater();
    }

    NotificationContent m_unchanged;
    ExtensionHost::Delivered m_delivered;
    QProcess *m_process;
    QByteArray m_request;
    QString m_identifier;
    QByteArray m_output;
    bool m_done = false;
};

} // namespace

ExtensionHost::ExtensionHost(QObject *parent)
    : QObject(parent)
{
}

ExtensionHost::~ExtensionHost()
{
    // Hosts still running are ended with their process objects (children of this object).
    for (QProcess *process : findChildren<QProcess *>()) {
        // Disconnected first so killing the process cannot reach a HostRun's handlers during
        // destruction.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

double ExtensionHost::deadlineSeconds()
{
    const double configured = doubleValue(Configuration::instance().value(QStringLiteral("notificationExtensionDeadline")));
    // Any value not above zero gives the default of 30 seconds.
    return configured > 0 ? configured : kDefaultDeadlineSeconds;
}

QString ExtensionHost::hostProgram()
{
    return configuredPath("notificationExtensionHost", QStringLiteral("Zanq_p_exthost"));
}

QString ExtensionHost::plugin()
{
    return configuredPath("notificationExtension", QStringLiteral("libZanq_p_ns.so"));
}

int ExtensionHost::runningCount() const
{
    int count = 0;
    // Finished runs stay children until their deleteLater takes effect, hence the isRunning check.
    for (QObject *child : children())
        if (auto *run = dynamic_cast<HostRun *>(child); run && run->isRunning())
            ++count;
    return count;
}

QString ExtensionHost::privateFolder()
{
    // Made once and kept; if creation failed, every later call returns an empty path.
    if (!m_folder)
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zanq-extension-XXXXXX"));
    return m_folder->isValid() ? m_folder->path() : QString();
}

void ExtensionHost::run(const NotificationRequest &request, Delivered delivered)
{
    auto *run = new HostRun(request, std::move(delivered), this);
    run->start(privateFolder());
}

} // namespace platform
