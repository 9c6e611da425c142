// The local portal for running the program without any outside service.
//   portal-sim --port N                 serve on 127.0.0.1:N until stopped
//   portal-sim --print-config --port N  print the configuration that points the program at it
//   portal-sim --print-demo-login        print "<site code> <token>" of the demo account's login
#include "tools/portal-sim/PortalSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("portal-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local portal, school site and images on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption printOption(QStringLiteral("print-config"),
                                         QStringLiteral("Print the program's configuration for this portal and exit."));
    const QCommandLineOption demoLoginOption(QStringLiteral("print-demo-login"),
                                             QStringLiteral("Print the site code and login token of a demo login and exit."));
    parser.addOption(portOption);
    parser.addOption(printOption);
    parser.addOption(demoLoginOption);
    parser.process(app);

    if (parser.isSet(demoLoginOption)) {
        QTextStream(stdout) << portalsim::PortalSimulator::demoSiteCode() << ' '
                            << portalsim::PortalSimulator::demoToken() << '\n';
        return 0;
    }

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        QTextStream(stderr) << "portal-sim: bad port " << parser.value(portOption) << '\n';
        return 2;
    }
    if (parser.isSet(printOption)) {
        QTextStream(stdout) << QJsonDocument::fromVariant(portalsim::PortalSimulator::configuration(quint16(port))).toJson();
        return 0;
    }

    portalsim::PortalSimulator portal;
    if (portal.start(quint16(port)) == 0) {
        QTextStream(stderr) << "portal-sim: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QObject::connect(&portal, &portalsim::PortalSimulator::requestReceived, [&portal](const QString &) {
        const portalsim::PortalRequest &last = portal.requests().last();
        // Only the path and the operation: parameters may hold passwords and tokens.
        QTextStream(stderr) << "portal-sim: " << last.method << ' ' << last.path()
                            << (last.start().isEmpty() ? QString() : QStringLiteral(" start=") + last.start()) << '\n';
    });
    QTextStream(stderr) << "portal-sim: listening on " << portal.baseUrl() << " (demo account "
                        << portalsim::PortalSimulator::demoAccount() << ")\n";
    return app.exec();
}
