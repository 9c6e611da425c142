// The extension host's shortest road: one line that is not JSON, then the end of its input. The
// host ends at once after logging, so its log writer still has lines queued while the process
// runs its exit handlers; they must all come out whole, stamped, and without a memory fault (the
// sanitizer build turns one into a failed exit status).
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr int kInputClosed = 3;
// The fault showed in a fraction of the runs only: enough runs make a lucky pass unlikely.
constexpr int kRuns = 20;

QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/") + name;
}

QString lastLine(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last());
}

TEST(ExtensionHostExit, ShortInputEndsWithItsLastLogLineWholeAndStamped)
{
    const QRegularExpression stamped(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Zanq_p_exthost\[\d+\] extension host: the program closed the request; ending$)"));
    const QString logFile = testsupport::currentHome() + QStringLiteral("/Library/Logs/diagnostic.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANQ_HOME"), testsupport::currentHome());

    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(besideProgram(QStringLiteral("Zanq_p_exthost")), {besideProgram(QStringLiteral("libZanq_p_ns.so"))});
        ASSERT_TRUE(host.waitForStarted());
        host.write("this is not JSON\n");
        host.closeWriteChannel();
        ASSERT_TRUE(testsupport::waitUntil([&] { return host.state() == QProcess::NotRunning; }));

        const QByteArray errors = host.readAllStandardError();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(host.exitCode(), kInputClosed) << errors.toStdString();
        EXPECT_TRUE(errors.contains("extension host: refused a line of input that is not a JSON object"))
            << errors.toStdString();
        EXPECT_TRUE(stamped.match(lastLine(errors)).hasMatch()) << errors.toStdString();

        QFile file(logFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stamped.match(lastLine(file.readAll())).hasMatch());
        if (HasFailure())
            return;
    }
}

} // namespace
