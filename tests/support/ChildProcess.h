#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// Runs one case of this test program again in a child process, for cases that need a process of
// their own (a session bus that Qt and GLib bind once per process, signals that end a process).
// The child case runs only when `role` is set in its environment (see childRole()).
class ChildProcess : public QProcess
{
public:
    ChildProcess(const QString &testName, const QString &role, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~ChildProcess() override;

    // Waits (on the process's signals) until the child has written a line holding `text`.
    bool waitForOutput(const QString &text);
    // Waits until the child has ended; true when its case ran and passed.
    bool waitForPass();
    // What the child wrote so far (for failure messages).
    QString output() const { return m_output; }

private:
    void readOutput();
    QString m_output;
};

// The role this process was started in by a ChildProcess, or empty in a normal run.
QString childRole();

} // namespace testsupport
