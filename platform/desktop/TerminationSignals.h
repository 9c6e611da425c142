#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM and SIGINT (a desktop logout, `kill`, Ctrl-C) into a call on the main thread,
// so that the program can end its event loop in order and what runs at a normal exit (user
// defaults flushed, web profiles written) still runs. The C handler only writes the signal's
// number into a pipe; a second signal of the same kind ends the program at once, as before.
// One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;

    // From now on SIGTERM and SIGINT end the application through its exit(128 + signal), in
    // order, instead of killing it on the spot.
    static void exitApplicationOnSignals();

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
