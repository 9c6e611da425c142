#pragma once

#include "platform/foundation/Observable.h"
#include "platform/kits/reactive/Signal.h"

namespace platform {

// A command: execute(input) starts one piece of work, given by the work function as a Signal,
// and answers that execution's events (next values, then error or completed) to every
// subscriber of the returned signal, late subscribers included (the events are replayed).
//
// One execution at a time: while one runs the command is not enabled, and execute() answers a
// signal that fails at once with notEnabledError(), which callers can tell apart with
// isNotEnabledError(). The work is not started again for a refused execution.
//
// Observable key paths: "executing" and "enabled" (bool). "executing" becomes true before the
// work starts and false before the execution's error or completion is delivered, so a handler
// of that event may execute the command again.
class Command : public Observable
{
    Q_OBJECT
    Q_PROPERTY(bool executing READ isExecuting NOTIFY executingChanged)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
public:
    using Work = std::function<Signal(const QVariant &input)>;

    explicit Command(Work work, QObject *parent = nullptr);
    ~Command() override;

    Signal execute(const QVariant &input = QVariant());

    bool isExecuting() const;
    bool isEnabled() const;

    QVariant valueForKey(const QString &keyPath) const override;

    static QString errorDomain();
    enum ErrorCode { NotEnabled = 1 };
    static Error notEnabledError();
    static bool isNotEnabledError(const Error &error);

signals:
    void executingChanged(bool executing);
    void enabledChanged(bool enabled);

private:
    void setExecuting(bool executing);

    Work m_work;
    bool m_executing = false;
};

} // namespace platform
