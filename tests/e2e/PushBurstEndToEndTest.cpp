// The real program, signed in to the local portal, under a burst of pushes from the gateway while
// its window is in front: it asks about them once, and a SIGTERM still ends it in order.
#include "support/TestEnvironment.h"
#include "support/Wait.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/portal-sim/PortalSimulator.h"
#include "tools/portal-sim/PushGateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using portalsim::PortalSimulator;

namespace {

constexpr int kTimeoutMs = 60000;
constexpr int kPushes = 400;

// Leaves in `home` what a program that signed in before has stored: the login (its token in the
// container's own keychain file, which is read before the desktop's keyring, shared by every
// program of the session) and the first-run marks.
void storeEarlierSignIn(const QString &home, quint16 port)
{
    platform::AppContainer::setHome(home);
    platform::UserDefaults::resetStandard();
    platform::Keychain::clearCache();
    LoginModel *login = LoginModel::sharedInstance();
    login->setSiteCode(PortalSimulator::demoSiteCode());
    login->setLogin_token(PortalSimulator::demoToken());
    login->setIsFirstInstall(true);
    login->setIsLoginOut(true);
    platform::UserDefaults *defaults = platform::UserDefaults::standard();
    defaults->setObject(PortalSimulator::baseUrl(port) + QStringLiteral("site/index.html?site=")
                            + PortalSimulator::demoSiteCode(),
                        QStringLiteral("redirect_url"));
    for (const char *mark : {"launched", "UserGuideAuthorizationTip", "JurisdictionNotice"})
        defaults->setBool(true, QString::fromLatin1(mark));
    login->setIsLogin(true);
    defaults->synchronize();
    platform::AppContainer::setHome(testsupport::currentHome());
    platform::UserDefaults::resetStandard();
    platform::Keychain::clearCache();
}

// The program's own container, desktop folders and runtime folder (its single-instance socket
// must not reach another running copy), against the portal on `port`.
QProcessEnvironment programEnvironment(const QTemporaryDir &scratch, quint16 port)
{
    const QString configuration = scratch.filePath(QStringLiteral("portal.json"));
    QFile file(configuration);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument::fromVariant(PortalSimulator::pushConfiguration(port)).toJson());
    for (const char *folder : {"home", "data", "config", "runtime"})
        QDir(scratch.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    storeEarlierSignIn(scratch.filePath(QStringLiteral("home")), port);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANQ_HOME"), scratch.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("ZANQ_CONFIG"), configuration);
    return environment;
}

TEST(PushBurst, TheProgramAsksOnceAndEndsOnSigterm)
{
    PortalSimulator portal;
    const quint16 port = portal.start();
    ASSERT_NE(port, 0);
    portal.setKeepsRequestBodies(false);
    QTemporaryDir scratch;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(scratch, port));
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&program, &QProcess::readyRead, [&] { output += program.readAll(); });
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/Zanq_p"));
    const auto said = [&](const char *line) { return qsizetype(output.count(line)); };

    // Signed in, the school's page shown, the stream open and its id bound to the demo user.
    portalsim::PushGateway *gateway = portal.pushGateway();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return said("Web home: start page painted") > 0 && gateway->openStreamCount() == 1
                && !gateway->boundClientIds().isEmpty() && program.state() == QProcess::Running;
        },
        kTimeoutMs))
        << output.toStdString();

    for (int push = 0; push < kPushes; ++push) {
        const QString page = portal.baseUrl() + QStringLiteral("site/notice.html?site=bj01&n=%1").arg(push);
        ASSERT_EQ(gateway->send({{"payload", page}, {"aps", QVariantMap{{"alert", "新通知"}}}}), 1);
    }
    // In front the program gets the pushes itself (the platform's line for each), at its pace:
    // beyond it the newest stands for the rest. Once that has been presented too, the end is asked
    // for while more keep coming.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return said("came faster than") >= 1 && said("presented with options 0") >= 6; }, kTimeoutMs))
        << output.toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = testsupport::waitUntil(
        [&] {
            gateway->send({{"payload", portal.baseUrl() + QStringLiteral("site/notice.html?site=bj01")}});
            return program.state() == QProcess::NotRunning;
        },
        kTimeoutMs);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "still running after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(said("Application: ending on signal 15"), 1);
    EXPECT_EQ(said("Web home: asking whether to open a pushed page"), 1) << "one question for the whole burst";
}

} // namespace
