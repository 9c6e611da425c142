// A signed-in start: from starting the process to the school's start page painted. The program
// starts as one that signed in before (a stored token and start page): it signs in silently at
// the local portal, waits the quarter second before the web home becomes the root, and shows the
// page; its line "Web home: start page painted" ends the clock. The floor is a bare web view with
// a web channel loading the same page from the same portal ("start page painted"). Both run as
// processes of their own on the offscreen platform against one portal process, alternating,
// several runs (the optional argument, default 7); minimum, median and their ratios are printed.
// The program measured is the demonstration build (the program plus the seed that stores the
// demo login named by ZANQ_DEMO_LOGIN); a second argument names another build to measure.
// Every run of the program gets a session bus and an unlocked keyring of its own, started before
// its clock: the seed stores the demo login only where no token is stored yet, and a token that
// an earlier run left in a shared keyring would make every later run start signed out.
#include "StartFigures.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/PrivateSessionBus.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QProcessEnvironment offscreenEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.remove(QStringLiteral("ZANQ_CONFIG"));
    environment.remove(QStringLiteral("ZANQ_DEMO_LOGIN"));
    return environment;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Milliseconds from starting the process to its line holding `mark`; -1 when it never came.
double timeToLine(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  const QByteArray &mark)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    return benchfigures::timeToLine(process, program, arguments, mark);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : build.absoluteFilePath(QStringLiteral("app/Zanq_p_demo"));
    const QString floor = build.absoluteFilePath(QStringLiteral("bench/signed_in_start_floor"));

    QTemporaryDir scratch;
    const quint16 port = freePort();
    // The portal writes a line per request; into a file, so that it never waits on a full pipe.
    const QString portalLog = scratch.filePath(QStringLiteral("portal.log"));
    QProcess portal;
    portal.setProcessChannelMode(QProcess::MergedChannels);
    portal.setStandardOutputFile(portalLog);
    portal.start(build.absoluteFilePath(QStringLiteral("tools/portal-sim/portal-sim")), {"--port", QString::number(port)});
    QElapsedTimer portalStart;
    portalStart.start();
    auto portalSaid = [&portalLog] {
        QFile log(portalLog);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    while (!portalSaid().contains("listening on") && portalStart.elapsed() < 10000)
        QThread::msleep(10);
    if (!portalSaid().contains("listening on")) {
        std::fprintf(stderr, "the local portal did not start:\n%s\n", portalSaid().constData());
        return 1;
    }

    const QString configuration = scratch.filePath(QStringLiteral("portal.json"));
    QFile configurationFile(configuration);
    if (!configurationFile.open(QIODevice::WriteOnly)
        || configurationFile.write(QJsonDocument::fromVariant(portalsim::PortalSimulator::configuration(port)).toJson()) < 0)
        return 1;
    configurationFile.close();
    const QString site = portalsim::PortalSimulator::demoSiteCode();
    const QString startPage = portalsim::PortalSimulator::baseUrl(port) + QStringLiteral("site/index.html?site=") + site;

    std::vector<double> programTimes, floorTimes;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        benchfigures::prepareLaterStart(home.path());
        testsupport::PrivateSessionBus keyring(testsupport::PrivateSessionBus::Keyring::With);
        if (!keyring.waitForSecretService()) {
            std::fprintf(stderr, "could not start a private session bus with a keyring (dbus-daemon, gnome-keyring-daemon)\n");
            return 1;
        }
        QProcessEnvironment environment = keyring.environment(offscreenEnvironment());
        environment.insert(QStringLiteral("ZANQ_HOME"), home.path());
        environment.insert(QStringLiteral("ZANQ_CONFIG"), configuration);
        environment.insert(QStringLiteral("ZANQ_DEMO_LOGIN"),
                           site + u' ' + portalsim::PortalSimulator::demoToken() + u' ' + startPage);
        const double p = timeToLine(program, {}, environment, "Web home: start page painted");
        const double f = timeToLine(floor, {startPage}, offscreenEnvironment(), "start page painted");
        if (p < 0 || f < 0) {
            std::fprintf(stderr, "a process never painted the start page\n");
            return 1;
        }
        programTimes.push_back(p);
        floorTimes.push_back(f);
    }
    portal.kill();
    portal.waitForFinished();
    std::printf("a signed-in start, %d runs:\n", runs);
    benchfigures::print("  start to start page painted", programTimes, floorTimes);
    return 0;
}
