/*
 * Runs this same test program again with a gtest filter naming one case and a role in its
 * environment, collects the child's merged output as it arrives, and lets the parent wait either
 * for a given text or for the process to end. Output is appended on every readyReadStandardOutput
 * and read once more after each wait, so m_output holds everything the child has written up to
 * that point.
 */
#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

namespace testsupport {

namespace {
const char kRoleVariable[] = "ZANQ_TEST_CHILD_ROLE";
constexpr int kWaitMs = 60000;
}

ChildProcess::ChildProcess(const QString &testName, const QString &role, QProcessEnvironment environment)
{
    // The child finds its role through childRole(), which reads this same variable.
    environment.insert(QString::fromLatin1(kRoleVariable), role);
    environment.remove(QStringLiteral("GTEST_OUTPUT")); // the parent's report is the parent's
    setProcessEnvironment(environment);
    // Merging puts gtest's stderr lines into the same text that waitForOutput and waitForPass
    // search.
    setProcessChannelMode(QProcess::MergedChannels);
    connect(this, &QProcess::readyReadStandardOutput, this, &ChildProcess::readOutput);
    start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
}

ChildProcess::~ChildProcess()
{
    // A child that is still running is killed and reaped here, so none outlives the parent's case.
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished();
    }
}

void ChildProcess::readOutput()
{
    m_output += QString::fromLocal8Bit(readAllStandardOutput());
}

bool ChildProcess::waitForOutput(const QString &text)
{
    QEventLoop loop;
    connect(this, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(this, &QProcess::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The single shot ends a loop that no signal wakes, while the deadline bounds the whole wait
    // across many wakings.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(kWaitMs);
    while (!m_output.contains(text) && state() != QProcess::NotRunning && !deadline.hasExpired())
        loop.exec();
    // A last read catches bytes that arrived while no loop was running.
    readOutput();
    return m_output.contains(text);
}

bool ChildProcess::waitForPass()
{
    if (state() != QProcess::NotRunning) {
        QSignalSpy ended(this, &QProcess::finished);
        if (!ended.wait(kWaitMs))
            return false;
    }
    readOutput();
    // Passing needs a normal zero exit and gtest's summary of exactly one passed case, so a filter
    // that matched no case ("0 tests") fails.
    return exitStatus() == QProcess::NormalExit && exitCode() == 0
        && m_output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

QString childRole()
{
    return qEnvironmentVariable(kRoleVariable);
}

} // namespace testsupport
