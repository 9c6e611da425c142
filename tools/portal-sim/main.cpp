// The local portal for running the program without any outside service.
//   portal-sim --port N                 serve on 127.0.0.1:N until stopped
//   portal-sim --print-config --port N  print the configuration that points the program at it
//                                        (its push gateway included; --location-file PATH adds
//                                        an NMEA file as the position source)
//   portal-sim --print-demo-login --port N  print "<site code> <token> <home page>" of the demo
//                                        account's login at the portal on port N
//   portal-sim --send-push JSON --port N send a notification (its user info) through the push
//                                        gateway of the portal running on port N
// Roads to try while serving: --update optional|forced (the update check reports a newer build)
// and --advert (the launch advert list holds an advert; without it the list is empty).
#include "tools/portal-sim/PortalSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextStream>

// The build that --update reports: newer than the program's own (1 unless configured).
constexpr int kNewerBuild = 2;

// Hands a notification to the gateway of a running portal; the exit code says whether it took it.
static int sendPush(QCoreApplication &app, quint16 port, const QString &userInfo)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(userInfo.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        QTextStream(stderr) << "portal-sim: refused --send-push: the user info is not a JSON object ("
                            << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"))
                            << ")\n";
        return 2;
    }
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(portalsim::PortalSimulator::baseUrl(port) + QStringLiteral("push/send")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, document.toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, &app, [&app, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200) {
            QTextStream(stdout) << reply->readAll() << '\n';
            app.exit(0);
        } else {
            QTextStream(stderr) << "portal-sim: the gateway did not take the notification: "
                                << (status ? QString::number(status) + QLatin1Char(' ') + QString::fromUtf8(reply->readAll())
                                           : reply->errorString())
                                << '\n';
            app.exit(1);
        }
    });
    return app.exec();
}

int main(int argc, char **argv)
{
    // Pictures with text (the advert) need fonts, and fonts need a GUI application; the tool
    // shows no window, so it draws off screen whatever platform the session names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("portal-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local portal, school site and images on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption printOption(QStringLiteral("print-config"),
                                         QStringLiteral("Print the program's configuration for this portal and exit."));
    const QCommandLineOption demoLoginOption(QStringLiteral("print-demo-login"),
                                             QStringLiteral("Print the site code, login token and home page of a demo login and exit."));
    const QCommandLineOption sendPushOption(QStringLiteral("send-push"),
                                            QStringLiteral("Send a notification (its user info as a JSON object) through the gateway of the portal on --port, and exit."),
                                            QStringLiteral("json"));
    const QCommandLineOption locationOption(QStringLiteral("location-file"),
                                            QStringLiteral("With --print-config: the NMEA file the program takes its position from."),
                                            QStringLiteral("path"));
    const QCommandLineOption updateOption(QStringLiteral("update"),
                                          QStringLiteral("The update check reports a newer build: \"optional\" or \"forced\"."),
                                          QStringLiteral("kind"));
    const QCommandLineOption advertOption(QStringLiteral("advert"),
                                          QStringLiteral("The launch advert list holds an advert (without it, none)."));
    parser.addOption(portOption);
    parser.addOption(updateOption);
    parser.addOption(advertOption);
    parser.addOption(locationOption);
    parser.addOption(sendPushOption);
    parser.addOption(printOption);
    parser.addOption(demoLoginOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        QTextStream(stderr) << "portal-sim: bad port " << parser.value(portOption) << '\n';
        return 2;
    }
    if (parser.isSet(sendPushOption))
        return sendPush(app, quint16(port), parser.value(sendPushOption));
    if (parser.isSet(demoLoginOption)) {
        // The home page is what an earlier password sign-in would have stored.
        const QString site = portalsim::PortalSimulator::demoSiteCode();
        QTextStream(stdout) << site << ' ' << portalsim::PortalSimulator::demoToken() << ' '
                            << portalsim::PortalSimulator::baseUrl(quint16(port)) << "site/index.html?site=" << site
                            << '\n';
        return 0;
    }
    if (parser.isSet(printOption)) {
        QVariantMap configuration = portalsim::PortalSimulator::pushConfiguration(quint16(port));
        if (parser.isSet(locationOption))
            configuration.insert(QStringLiteral("locationSource"), parser.value(locationOption));
        QTextStream(stdout) << QJsonDocument::fromVariant(configuration).toJson();
        return 0;
    }

    const QString update = parser.value(updateOption);
    if (parser.isSet(updateOption) && update != QLatin1String("optional") && update != QLatin1String("forced")) {
        QTextStream(stderr) << "portal-sim: --update takes \"optional\" or \"forced\", not \"" << update << "\"\n";
        return 2;
    }

    portalsim::PortalSimulator portal;
    portal.setKeepsRequestBodies(false); // the log shows none, and uploads would pile up
    if (parser.isSet(updateOption))
        portal.setLatestBuild(kNewerBuild, update == QLatin1String("forced"));
    portal.setAdvertOffered(parser.isSet(advertOption));
    if (portal.start(quint16(port)) == 0) {
        QTextStream(stderr) << "portal-sim: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QObject::connect(&portal, &portalsim::PortalSimulator::requestReceived, [&portal](const QString &) {
        const portalsim::ReceivedRequest &last = portal.requests().last();
        // Only the path and the operation: parameters may hold passwords and tokens.
        QTextStream(stderr) << "portal-sim: " << last.method << ' ' << last.path()
                            << (last.start().isEmpty() ? QString() : QStringLiteral(" start=") + last.start()) << '\n';
    });
    QTextStream(stderr) << "portal-sim: listening on " << portal.baseUrl() << " (demo account "
                        << portalsim::PortalSimulator::demoAccount() << "; update: "
                        << (parser.isSet(updateOption) ? update : QStringLiteral("none")) << "; advert: "
                        << (parser.isSet(advertOption) ? "yes" : "no") << ")\n";
    return app.exec();
}
