/*
 * Runs each notification request in a host process of its own and makes sure every request gets
 * exactly one content back. run() creates a HostRun as a child of this object, in the Waiting
 * state. startWaiting() then starts waiting runs in creation order while fewer than
 * MaximumRunningHosts run, and gives each one a run folder inside the object's private folder. A
 * running HostRun writes the request as one JSON line to the host and reads one JSON line back. It
 * ends on exit, failure to start, oversized output or the second timer. It then delivers the
 * plug-in's content or the unchanged content, hands a shown run folder to m_media or removes it,
 * calls startWaiting() again through its ended callback, and deletes itself.
 */
#include "platform/kits/push/ExtensionHost.h"

#include "platform/foundation/ChildDescriptors.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/ValueHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

// Used when the configured deadline is zero or less.
constexpr double kDefaultDeadlineSeconds = 30;
// This is 16 MiB of standard output collected in total from one host; past it the run ends with
// the unchanged content.
constexpr qint64 kLongestOutput = 16 * 1024 * 1024;

void hostLog(const QString &line)
{
    log(QStringLiteral("ExtensionHost: ") + line);
}

// A non-blank configured value is used as it stands; otherwise the default file name is resolved
// next to the running program, e.g. "<program folder>/Zanq_p_exthost".
QString configuredPath(const char *key, const QString &besideProgram)
{
    const QString configured = Configuration::instance().string(QString::fromLatin1(key)).trimmed();
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + besideProgram : configured;
}

// What a host takes from the program's environment: where programs and libraries are, the
// language, the time zone, trusted certificates and the sanitizers' options. Everything else (a
// sign-in seed, session addresses, the program's configuration) stays with the program.
bool isPassedOn(const QString &name)
{
    // Built once; the LC_ prefix check adds every locale category variable besides these.
    static const QStringList names{QStringLiteral("PATH"),           QStringLiteral("LANG"),
                                   QStringLiteral("LANGUAGE"),       QStringLiteral("TZ"),
                                   QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("QT_PLUGIN_PATH"),
                                   QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("SSL_CERT_FILE"),
                                   QStringLiteral("SSL_CERT_DIR"),   QStringLiteral("ASAN_OPTIONS"),
                                   QStringLiteral("UBSAN_OPTIONS"),  QStringLiteral("LSAN_OPTIONS")};
    return names.contains(name) || name.startsWith(QLatin1String("LC_"));
}

// The host starts from an empty environment, so only the passed-on variables reach it. HOME and
// ZANQ_HOME both point into the private folder, and TMPDIR points to the run folder, so the
// plug-in's temporary files land where keepOrRemoveMedia() removes them.
QProcessEnvironment hostEnvironment(const QString &folder, const QString &runFolder)
{
    const QProcessEnvironment program = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const QString &name : program.keys())
        if (isPassedOn(name))
            environment.insert(name, program.value(name));
    environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    environment.insert(QStringLiteral("ZANQ_HOME"), folder + QStringLiteral("/home"));
    environment.insert(QStringLiteral("TMPDIR"), runFolder);
    return environment;
}


// Private folders are named host-<process id>-<random>; one whose process is gone was left by a
// program that did not end in order.
void removeLeftFolders()
{
    // Captures the owning process id; a folder whose name does not match gets owner 0 and is
    // removed.
    static const QRegularExpression owned(QStringLiteral("^host-(\\d{1,9})-"));
    const QDir root(ExtensionHost::foldersRoot());
    for (const QFileInfo &entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
        const QRegularExpressionMatch match = owned.match(entry.fileName());
        const pid_t owner = match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
        // Signal 0 only tests for the process. A folder is kept while its process exists, or when
        // the test fails for any reason other than ESRCH (for example EPERM).
        if (owner > 0 && (::kill(owner, 0) == 0 || errno != ESRCH))
            continue;
        QDir(entry.filePath()).removeRecursively();
        hostLog(QStringLiteral("removed the folder %1 that an earlier run left").arg(entry.fileName()));
    }
}

// cleanPath folds "..", so "run/../other" does not count as inside. The added '/' keeps
// "/f/run-abc/x" from matching the folder "/f/run-ab", and it means the folder itself never counts
// as inside.
bool isInside(const QString &path, const QString &folder)
{
    return QDir::cleanPath(path).startsWith(folder + QLatin1Char('/'));
}

// One request: waits for a free host, then runs in a host process of its own, in a folder of its
// own that takes what the plug-in downloads.
class HostRun : public QObject
{
public:
    // The state only moves forward: Waiting to Running to Done, or Waiting straight to Done.
    enum class State { Waiting, Running, Done };
    // Hands over the run's folder when the delivered content shows media from it.
    using MediaKept = std::function<void(const QString &identifier, const QString &folder)>;

    HostRun(const NotificationRequest &request, ExtensionHost::Delivered delivered, MediaKept mediaKept,
            std::function<void()> ended, QObject *parent)
        : QObject(parent), m_unchanged(request.content), m_delivered(std::move(delivered)),
          m_mediaKept(std::move(mediaKept)), m_ended(std::move(ended)),
          m_program(ExtensionHost::hostProgram()), m_plugin(ExtensionHost::plugin())
    {
        // The request is serialized once, as a single '\n'-ended JSON line, which is the framing
        // ExtensionHostSession::feed() splits on.
        m_request = variantToJson(QVariantMap{{QStringLiteral("identifier"), request.identifier},
                                              {QStringLiteral("content"), request.content.toVariant()}})
            + '\n';
        m_identifier = request.identifier;
        // The time counts from the notification's arrival, waiting included.
        const double deadline = ExtensionHost::deadlineSeconds();
        // With a 30 s deadline, expire() fires at 30 s and the forced end at 35 s. If the run is
        // already Done, end() returns at once.
        MainQueue::after(deadline, this, [this] { expire(); });
        MainQueue::after(deadline + ExtensionHost::GraceSeconds, this,
                         [this] { end(QStringLiteral("the plug-in did not deliver in time; host ended")); });
    }

    ~HostRun() override { removeRunFolder(); }

    State state() const { return m_state; }

    void start(const QString &folder)
    {
        // Only a waiting run can start, so a second call does nothing.
        if (m_state != State::Waiting)
            return;
        m_state = State::Running;
        if (!folder.isEmpty()) {
            QTemporaryDir runFolder(folder + QStringLiteral("/run-XXXXXX"));
            // Auto-removal is switched off so the folder outlives the local QTemporaryDir. From
            // here on it is removed by removeRunFolder() or handed to the media store.
            runFolder.setAutoRemove(false);
            m_runFolder = runFolder.isValid() ? QDir::cleanPath(runFolder.path()) : QString();
        }
        // An empty private folder, or a failed run folder, ends the run with the unchanged content
        // before any process exists.
        if (m_runFolder.isEmpty()) {
            end(QStringLiteral("no private folder for the host"));
            return;
        }
        m_process = new QProcess(this);
        m_process->setProcessEnvironment(hostEnvironment(folder, m_runFolder));
        m_process->setWorkingDirectory(m_runFolder);
        // The modifier runs in the child process before the host program is executed.
        m_process->setChildProcessModifier(closeInheritedDescriptors);
        connect(m_process, &QProcess::readyReadStandardError, this, &HostRun::copyLog);
        connect(m_process, &QProcess::readyReadStandardOutput, this, &HostRun::collectOutput);
        connect(m_process, &QProcess::finished, this, &HostRun::finished);
        // Only FailedToStart ends the run here; crashes and exits arrive through finished().
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                end(QStringLiteral("the host did not start (%1)").arg(m_process->errorString()));
        });
        m_process->start(m_program, {m_plugin});
        // start() may already have ended the run through errorOccurred; in that case the state is
        // Done and the request is not written.
        if (m_state == State::Running)
            m_process->write(m_request);
    }

private:
    void expire()
    {
        // A run still waiting at its deadline never gets a host.
        if (m_state == State::Waiting) {
            end(QStringLiteral("no extension host was free before the deadline"));
            return;
        }
        if (m_state == State::Done)
            return;
        hostLog(QStringLiteral("notification %1: time is up").arg(m_identifier));
        // While Running the process exists, because a run without a folder never reaches Running.
        // The session passes this command to the service.
        m_process->write("{\"command\":\"expire\"}\n");
    }

    void copyLog()
    {
        // A line split across two reads is logged as two pieces.
        const QList<QByteArray> lines = m_process->readAllStandardError().split('\n');
        for (const QByteArray &line : lines)
            if (!line.trimmed().isEmpty())
                log(QStringLiteral("extension: ") + QString::fromUtf8(line));
    }

    void collectOutput()
    {
        m_output += m_process->readAllStandardOutput();
        if (m_output.size() > kLongestOutput)
            end(QStringLiteral("the plug-in wrote too much; host ended"));
    }

    // Signals can still hold unread bytes, so the remaining output and log are read first. Only
    // the first line counts: with no '\n', indexOf gives -1 and left(-1) returns the whole buffer.
    // Content is delivered only for a normal exit with code 0 and parsed content.
    void finished(int exitCode, QProcess::ExitStatus exitStatus)
    {
        if (m_state == State::Done)
            return;
        collectOutput();
        copyLog();
        bool ok = false;
        const QByteArray line = m_output.left(m_output.indexOf('\n'));
        const NotificationContent content = NotificationContent::fromVariant(jsonToVariant(line, &ok), &ok);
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
        // Once Done, later timers and late signals do nothing, which keeps delivery to exactly
        // one.
        if (m_state == State::Done)
            return;
        hostLog(QStringLiteral("notification %1: %2; showing it unchanged").arg(m_identifier, why));
        finish(m_unchanged);
    }

    void finish(const NotificationContent &content)
    {
        // Set first, so that anything re-entering through signals during the kill sees Done.
        m_state = State::Done;
        if (m_process) {
            // Disconnecting stops finished() and the read slots from running while the process is
            // killed.
            m_process->disconnect(this);
            if (m_process->state() != QProcess::NotRunning) {
                m_process->kill();
                m_process->waitForFinished(1000); // a killed process ends at once; reap it
            }
        }
        keepOrRemoveMedia(content);
        // Moved out, so the finished run no longer holds the caller's callback.
        ExtensionHost::Delivered delivered = std::move(m_delivered);
        // Both calls are posted with the ExtensionHost as context rather than this run, which is
        // about to be deleted. Posting also means they happen after run() has returned, even when
        // start() failed inside run().
        MainQueue::after(0, parent(), [content, delivered] { delivered(content); });
        MainQueue::after(0, parent(), m_ended);
        deleteLater();
    }

    // The media that the content shows stay while the notification may need them; anything else
    // the plug-in left (media of a late or failed run, its temporary files) goes now.
    void keepOrRemoveMedia(const NotificationContent &content)
    {
        // A single attachment inside the run folder keeps the whole folder. Attachments that point
        // elsewhere keep nothing, and a run that never got a folder keeps nothing.
        const bool showsMedia = std::any_of(content.attachments.cbegin(), content.attachments.cend(),
                                            [this](const NotificationAttachment &attachment) {
                                                return !m_runFolder.isEmpty() && isInside(attachment.url.toLocalFile(), m_runFolder);
                                            });
        if (showsMedia) {
            m_mediaKept(m_identifier, m_runFolder);
            // Clearing the path hands ownership of the folder to the media store, so
            // removeRunFolder() below leaves it alone.
            m_runFolder.clear();
        }
        removeRunFolder();
    }

    // Also called from the destructor, so a run deleted by endAll() still removes its folder.
    // Clearing the path makes any second call do nothing.
    void removeRunFolder()
    {
        if (!m_runFolder.isEmpty())
            QDir(m_runFolder).removeRecursively();
        m_runFolder.clear();
    }

    // The content delivered whenever the plug-in gives none.
    NotificationContent m_unchanged;
    ExtensionHost::Delivered m_delivered;
    MediaKept m_mediaKept;
    std::function<void()> m_ended;
    // Empty until start() creates the folder, and again once it is handed over or removed.
    QString m_runFolder;
    QString m_program;
    QString m_plugin;
    QProcess *m_process = nullptr;
    QByteArray m_request;
    QString m_identifier;
    // All standard output so far; only its first line is read.
    QByteArray m_output;
    State m_state = State::Waiting;
};

// Counts only direct HostRun children; a finished run waiting for deleteLater counts as Done.
int countRuns(const QObject *host, HostRun::State state)
{
    int count = 0;
    for (QObject *child : host->children())
        if (auto *run = dynamic_cast<HostRun *>(child); run && run->state() == state)
            ++count;
    return count;
}

} // namespace

ExtensionHost::ExtensionHost(QObject *parent)
    : QObject(parent)
{
    // Folders left by ended programs are cleared before this object makes its own, which is only
    // created later by privateFolder().
    removeLeftFolders();
    // Hosts are ended at application quit as well as on destruction.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ExtensionHost::endAll);
}

ExtensionHost::~ExtensionHost()
{
    endAll();
}

double ExtensionHost::deadlineSeconds()
{
    const double configured = doubleValue(Configuration::instance().value(QStringLiteral("notificationExtensionDeadline")));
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

QString ExtensionHost::foldersRoot()
{
    return AppContainer::homePath() + QStringLiteral("/Library/Caches/ExtensionHost");
}

int ExtensionHost::runningCount() const
{
    return countRuns(this, HostRun::State::Running);
}

int ExtensionHost::waitingCount() const
{
    return countRuns(this, HostRun::State::Waiting);
}

QString ExtensionHost::privateFolder()
{
    // Made lazily, once per object. The host-<pid> name lets removeLeftFolders() in a later
    // program tell whether the owner is still alive. An invalid QTemporaryDir stays in place, so
    // later calls return empty until endAll() resets it. An empty root is retried on the next
    // call.
    if (!m_folder) {
        const QString root = AppContainer::directory(QStringLiteral("Library/Caches/ExtensionHost"));
        if (root.isEmpty())
            return QString();
        m_folder = std::make_unique<QTemporaryDir>(
            root + QStringLiteral("/host-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    }
    return m_folder->isValid() ? m_folder->path() : QString();
}

void ExtensionHost::run(const NotificationRequest &request, Delivered delivered)
{
    // Parenting the run to this object is how countRuns(), startWaiting() and endAll() find it.
    // Its ended callback calls startWaiting() again once a host is free.
    new HostRun(
        request, std::move(delivered),
        [this](const QString &identifier, const QString &folder) { m_media.keep(identifier, folder); },
        [this] { startWaiting(); }, this);
    startWaiting();
}

void ExtensionHost::releaseMedia(const QString &identifier)
{
    m_media.release(identifier);
}

// Starts waiting requests, oldest first, while fewer than the most hosts run.
void ExtensionHost::startWaiting()
{
    // With 3 allowed, 2 running and 3 waiting, the oldest waiting run starts and the loop then
    // stops. A run that fails in start() uses no slot, so the next waiting run gets a chance. The
    // children list is copied before the loop.
    int running = runningCount();
    const QObjectList runs = children();
    for (QObject *child : runs) {
        auto *run = dynamic_cast<HostRun *>(child);
        if (running >= MaximumRunningHosts)
            break;
        if (!run || run->state() != HostRun::State::Waiting)
            continue;
        run->start(privateFolder());
        if (run->state() == HostRun::State::Running)
            ++running;
    }
}

// Ends every host without delivering (the program is ending) and removes the private folder with
// the media in it.
void ExtensionHost::endAll()
{
    // Disconnecting every signal keeps finished() from delivering. Deleting the runs delivers
    // nothing, and their destructors remove their run folders.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
    const QObjectList runs = children();
    for (QObject *child : runs)
        if (dynamic_cast<HostRun *>(child))
            delete child;
    m_media.releaseAll();
    // A QTemporaryDir removes its folder on destruction by default, taking the kept media with it.
    // A second call finds no runs and no folder.
    m_folder.reset();
}

} // namespace platform
