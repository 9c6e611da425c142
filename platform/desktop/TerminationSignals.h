#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM and SIGINT (a desktop logout, `kill`, Ctrl-C) into a call on the main thread,
// so that the program can end its event loop in order and what runs at a normal exit (user
// defaults flushed, web profiles written) still runs. The C handler only writes the signal's
// number into a pipe and arms an alarm: a main thread too busy to end in order within the grace
// period (it may not even get to read the pipe) does not keep the program alive, the alarm ends
// it at once with the same status. A second signal of the same kind ends the program at once,
// as before. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned kDefaultGraceSeconds = 10;

    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr,
                                unsigned graceSeconds = kDefaultGraceSeconds);
    // Puts the default handlers back.
    ~TerminationSignals() override;

    // From now on SIGTERM and SIGINT end the application through its exit(128 + signal), in
    // order, instead of killing it on the spot; within the grace period in any case.
    static void exitApplicationOnSignals(unsigned graceSeconds = kDefaultGraceSeconds);

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
