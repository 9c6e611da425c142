// SIGTERM and SIGINT end the program in order: the event loop returns and what a normal exit
// does (unflushed user defaults written) still happens.
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/TerminationSignals.h"
#include "platform/ui/Application.h"
#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QString kChildTest = QStringLiteral("TerminationSignalsChild.EndsTheLoopInOrder");
const QString kStuckChildTest = QStringLiteral("TerminationSignalsChild.NeverReturnsToTheLoop");

TEST(TerminationSignals, EndTheProgramInOrder)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANQ_TEST_CHILD_HOME"), home.path());
        testsupport::ChildProcess child(kChildTest, QStringLiteral("signal-%1").arg(signal), environment);
        ASSERT_TRUE(child.waitForOutput(QStringLiteral("child-loop-running"))) << child.output().toStdString();
        ::kill(pid_t(child.processId()), signal);
        EXPECT_TRUE(child.waitForPass()) << child.output().toStdString();

        QFile defaults(home.filePath(QStringLiteral("Library/Preferences/Zanq_p.json")));
        ASSERT_TRUE(defaults.open(QIODevice::ReadOnly)) << "the user defaults were flushed";
        EXPECT_TRUE(defaults.readAll().contains("written-before-the-signal"));
    }
}

// A main thread that never returns to its loop (a program buried in work cannot read the signal
// in time) still ends on the signal, with the status of an ordered end, after the grace period.
TEST(TerminationSignals, EndAProgramWhoseLoopNeverRunsAgain)
{
    testsupport::ChildProcess child(kStuckChildTest, QStringLiteral("stuck"));
    ASSERT_TRUE(child.waitForOutput(QStringLiteral("child-stuck"))) << child.output().toStdString();
    ::kill(pid_t(child.processId()), SIGTERM);
    QSignalSpy ended(&child, &QProcess::finished);
    ASSERT_TRUE(child.state() == QProcess::NotRunning || ended.wait(60000)) << "still running after the signal";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
}

// Runs in the child process: after the signals are set up, the main thread waits for ever
// outside the event loop (woken by the signal, it waits again).
TEST(TerminationSignalsChild, NeverReturnsToTheLoop)
{
    if (testsupport::childRole() != QLatin1String("stuck"))
        GTEST_SKIP() << "run by TerminationSignals in a child process";
    platform::TerminationSignals::exitApplicationOnSignals(1);
    std::puts("child-stuck");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Runs in the child process: a value stored without a flush, then the event loop until a signal.
TEST(TerminationSignalsChild, EndsTheLoopInOrder)
{
    const QString role = testsupport::childRole();
    if (!role.startsWith(QStringLiteral("signal-")))
        GTEST_SKIP() << "run by TerminationSignals in a child process";
    const int signal = role.mid(7).toInt();
    platform::AppContainer::setHome(qEnvironmentVariable("ZANQ_TEST_CHILD_HOME"));
    platform::UserDefaults::resetStandard();
    platform::UserDefaults::standard()->setObject(QStringLiteral("written-before-the-signal"), QStringLiteral("k"));
    auto *application = platform::Application::shared();
    application->setExitHandler([](int status) { QCoreApplication::exit(status); });
    platform::TerminationSignals::exitApplicationOnSignals();
    QMetaObject::invokeMethod(qApp, [] {
        std::puts("child-loop-running");
        std::fflush(stdout);
    }, Qt::QueuedConnection);
    EXPECT_EQ(QCoreApplication::exec(), 128 + signal);
}

} // namespace
