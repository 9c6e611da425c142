/*
 * Turns SIGTERM and SIGINT into a call of m_onSignal on the main thread by way of a pipe. The C
 * handler writes the signal number as one byte into the non-blocking write end and, on the first
 * signal, arms an alarm; a QSocketNotifier on the read end wakes readSignal, which drains the
 * pipe. The file-scope variables are the only state shared with the handler, which is why only one
 * instance may exist. If the ordered end outlasts the grace period, endNow exits with 128 plus
 * that first signal.
 */
#include "platform/desktop/TerminationSignals.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// -1 means no pipe: the handler then skips the write and only arms the alarm.
volatile sig_atomic_t g_writeEnd = -1;
volatile sig_atomic_t g_graceSeconds = 0;
// Set by the first signal only, so one alarm is armed; SIGTERM (15) makes endNow exit with 143.
volatile sig_atomic_t g_endingSignal = 0;

void writeSignalNumber(int signal)
{
    // The handler can interrupt code between a failing call and its errno check, so errno is put
    // back before returning.
    const int savedErrno = errno;
    const char number = char(signal);
    if (g_writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    if (g_graceSeconds > 0 && g_endingSignal == 0) {
        g_endingSignal = signal;
        ::alarm(unsigned(g_graceSeconds));
    }
    errno = savedErrno;
}

// The grace period is over and the program still runs: the ordered end did not come.
void endNow(int)
{
    ::_exit(128 + g_endingSignal);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent, unsigned graceSeconds)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    // Non-blocking on both ends, so readSignal's loop stops once the pipe is empty instead of
    // waiting.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::write(QStringLiteral("TerminationSignals: no pipe; SIGTERM and SIGINT end the program at once"));
        return;
    }
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: should the ordered end hang, a second signal still ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);

    struct sigaction alarmAction = {};
    alarmAction.sa_handler = endNow;
    sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, nullptr);
    // Set last, after every handler is in place.
    g_graceSeconds = sig_atomic_t(graceSeconds);
}

TerminationSignals::~TerminationSignals()
{
    // A constructor that found no pipe installed nothing, so there is nothing to undo.
    if (m_pipe[0] < 0)
        return;
    for (int signal : kSignals)
        ::signal(signal, SIG_DFL);
    // An ordered end under way keeps its alarm, so that what runs after this still ends in time.
    if (g_endingSignal == 0) {
        g_graceSeconds = 0;
        ::signal(SIGALRM, SIG_DFL);
    }
    g_writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::readSignal()
{
    char number = 0;
    // Drains every byte waiting, calling m_onSignal once for each signal received.
    while (::read(m_pipe[0], &number, 1) == 1) {
        if (m_onSignal)
            m_onSignal(number);
    }
}

void TerminationSignals::exitApplicationOnSignals(unsigned graceSeconds)
{
    Application *application = Application::shared();
    new TerminationSignals([application](int signal) {
        log(QStringLiteral("Application: ending on signal %1").arg(signal));
        // The application is the parent, so the object lives as long as the application does.
        application->exit(128 + signal);
    }, application, graceSeconds);
}

} // namespace platform
