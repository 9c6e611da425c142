// The roads that the local portal's command line opens for a person to try: a newer build,
// optional or forced, and a launch advert; a wrong road is refused.
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/HttpClient.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Relative to the test program's folder, as the tool is built beside the tests in the build tree.
QString portalProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/portal-sim/portal-sim");
}

// The probe closes on return and frees the port for the portal to bind; another process could take
// it in between.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The data of an operation's reply from the portal at the port.
QVariant operationData(quint16 port, const QString &path, const QString &start)
{
    platform::HttpClient client;
    QVariant data;
    bool done = false;
    // The operation name goes as the start query parameter; the reply's data field is returned.
    client.GET(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path), {{"start", start}},
               [&](const platform::HttpResponse &response, const platform::HttpError &) {
                   // Errors are ignored: a failed request or a body that is not JSON gives an
                   // invalid QVariant, which then fails the caller's checks.
                   data = platform::jsonToVariant(response.body).toMap().value("data");
                   done = true;
               });
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // on timeout an invalid QVariant comes back.
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
    return data;
}

} // namespace

TEST(PortalCommandLine, SwitchesOfferTheUpdateAndAdvertRoads)
{
    // build and forced are the expected update fields, adverts the expected length of the advert
    // list.
    struct Case
    {
        QStringList switches;
        int build;
        int forced;
        int adverts;
    };
    // Without --update the build stays 1 and unforced; optional raises it to 2, forced also sets
    // the force flag to 1, and --advert adds one advert whatever the update kind.
    const Case cases[] = {
        {{}, 1, 0, 0},
        {{"--update", "optional"}, 2, 0, 0},
        {{"--update", "forced"}, 2, 1, 0},
        {{"--advert"}, 1, 0, 1},
        {{"--update", "optional", "--advert"}, 2, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches.join(' ').toStdString());
        // Every case starts its own portal on a new port, so no state carries over from the case
        // before.
        const quint16 port = freePort();
        QProcess portal;
        // Merged, so the readiness line and any error text are read together.
        portal.setProcessChannelMode(QProcess::MergedChannels);
        portal.start(portalProgram(), QStringList{"--port", QString::number(port)} + c.switches);
        QByteArray said;
        // Connected after start loses nothing: readyRead is only emitted while waitUntil runs the
        // event loop.
        QObject::connect(&portal, &QProcess::readyRead, [&] { said += portal.readAll(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return said.contains("listening on"); })) << said.constData();

        const QVariantMap update = operationData(port, "base/do", "appUpdateInfo").toMap();
        EXPECT_EQ(update.value("bulid_no").toInt(), c.build);
        EXPECT_EQ(update.value("is_force").toInt(), c.forced);
        EXPECT_EQ(operationData(port, "gp/do", "listAd4App").toList().size(), c.adverts);
        // Stopped and awaited, so the process is gone before the next case starts another.
        portal.terminate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return portal.state() == QProcess::NotRunning; }));
    }
}

TEST(PortalCommandLine, AnUnknownUpdateKindIsRefused)
{
    QProcess portal;
    portal.setProcessChannelMode(QProcess::MergedChannels);
    // later is no known update kind: the portal must quit at once with exit code 2 and name the
    // switch.
    portal.start(portalProgram(), {"--port", QString::number(freePort()), "--update", "later"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return portal.state() == QProcess::NotRunning; }));
    EXPECT_EQ(portal.exitCode(), 2);
    // Read after exit from the buffered merged output.
    EXPECT_TRUE(portal.readAll().contains("--update takes"));
}

// Run by hand the tool has no platform set: pictures drawn with text (the advert) must still be
// served, not end the portal.
TEST(PortalCommandLine, PicturesWithTextAreServedWithoutAPlatformGiven)
{
    // Removing these mimics a run by hand from a shell with no platform and no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    const quint16 port = freePort();
    QProcess portal;
    portal.setProcessEnvironment(environment);
    portal.setProcessChannelMode(QProcess::MergedChannels);
    portal.start(portalProgram(), {"--port", QString::number(port)});
    QByteArray said;
    QObject::connect(&portal, &QProcess::readyRead, [&] { said += portal.readAll(); });
    // Also ends on exit, so a crash at start fails at once instead of waiting out the limit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return said.contains("listening on") || portal.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(said.contains("listening on")) << said.constData();

    platform::HttpClient client;
    platform::HttpResponse picture;
    bool done = false;
    client.GET(QStringLiteral("http://127.0.0.1:%1/static/ad.png").arg(port), {},
               [&](const platform::HttpResponse &response, const platform::HttpError &) {
                   picture = response;
                   done = true;
               });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(picture.statusCode, 200);
    // The body must decode as a PNG, not merely come with status 200.
    EXPECT_FALSE(QImage::fromData(picture.body, "PNG").isNull());
    // The portal must still run after drawing the picture.
    EXPECT_EQ(portal.state(), QProcess::Running) << said.constData();
    portal.terminate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return portal.state() == QProcess::NotRunning; }));
}
