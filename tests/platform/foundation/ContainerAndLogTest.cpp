#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "FileModes.h"

#include <gtest/gtest.h>

using platform::AppContainer;

namespace {

TEST(AppContainer, HomeComesFromTheEnvironmentAndPathsStayInside)
{
    QTemporaryDir env;
    const QString home = env.path() + QStringLiteral("/zanq-home");
    qputenv("ZANQ_HOME", QFile::encodeName(home));
    AppContainer::setHome(QString());
    EXPECT_EQ(AppContainer::home(), home);
    EXPECT_EQ(fileMode(home), 0700);
    EXPECT_EQ(AppContainer::filePath(QStringLiteral("Library/a/b.txt")), home + QStringLiteral("/Library/a/b.txt"));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Library/a")).isDir());
    for (const QString &escape : {QStringLiteral("../x"), QStringLiteral("a/../../x"), QStringLiteral("/etc/x")}) {
        EXPECT_TRUE(AppContainer::filePath(escape).isEmpty()) << escape.toStdString();
        EXPECT_TRUE(AppContainer::directory(escape).isEmpty()) << escape.toStdString();
    }
    qunsetenv("ZANQ_HOME");
    AppContainer::setHome(testsupport::currentHome());
}

TEST(Log, LinesReachSinksAndTheDiagnosticFile)
{
    QStringList seen;
    const int sink = platform::Log::addSink([&](const QString &line) { seen << line; });
    platform::log(QStringLiteral("first line"));
    platform::Log::removeSink(sink);
    platform::log(QStringLiteral("second line"));

    EXPECT_EQ(seen, QStringList{QStringLiteral("first line")});
    platform::Log::flush();
    QFile file(AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("first line"));
    EXPECT_TRUE(lines[1].endsWith("second line"));
    EXPECT_EQ(fileMode(file.fileName()), 0600);
}

} // namespace
