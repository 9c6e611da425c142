// One-shot locations from an NMEA file with reverse geocoding over HTTP: the answer's three
// parts, the errors with their codes, both timeouts on the manual clock, receiver logs answered
// at once with their first real fix, and the geocoder's reply kept within bounds.
#include "platform/kits/KitsTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/location/LocationError.h"
#include "platform/kits/location/LocationManager.h"
#include "platform/kits/location/LocationService.h"
#include "support/TestEnvironment.h"
#include "support/LogLines.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// An NMEA sentence with its checksum and line end.
QByteArray sentence(const QByteArray &body)
{
    return kitstest::checksummed(body) + "\r\n";
}

const QByteArray kFix = sentence("GPRMC,083559.00,A,3954.5400,N,11623.7800,E,0.0,0.0,141226,,,A")
    + sentence("GPGGA,083559.00,3954.5400,N,11623.7800,E,1,08,0.9,50.0,M,0.0,M,,");
// A receiver that has no fix yet.
const QByteArray kNoFix = sentence("GPGSV,1,1,00");

const QByteArray kAddress = R"({"name":"天安门广场","display_name":"天安门广场, 东长安街, 东城区, 北京市, 中国",
    "address":{"road":"东长安 街","city_district":"东城区","city":"北京市","state":"北京市","country":"中国"}})";

struct Answer
{
    bool done = false;
    std::optional<Location> location;
    std::optional<ReGeocode> regeocode;
    std::optional<Error> error;
};

class LocationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocationService::updatePrivacyShow(true, true);
        LocationService::updatePrivacyAgree(true);
        manager.setLocationTimeout(10);
        manager.setReGeocodeTimeout(10);
        manager.setReverseGeocodingURL(server.baseUrl() + "reverse");
        useNmea(kFix);
    }

    void useNmea(const QByteArray &content)
    {
        const QString path = QDir(testsupport::currentHome()).absoluteFilePath("position.nmea");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        manager.setPositionSource(path);
    }

    std::shared_ptr<Answer> request(bool withReGeocode = true)
    {
        auto answer = std::make_shared<Answer>();
        manager.requestLocation(withReGeocode, [answer](const auto &location, const auto &regeocode, const auto &error) {
            EXPECT_FALSE(answer->done) << "the completion runs once";
            *answer = {true, location, regeocode, error};
        });
        EXPECT_FALSE(answer->done) << "never inside the call";
        return answer;
    }

    bool waitFor(const std::shared_ptr<Answer> &answer)
    {
        return testsupport::waitUntil([&] {
            Clock::advance(0);
            return answer->done;
        });
    }

    testsupport::TestHttpServer server;
    LocationManager manager;
};

TEST_F(LocationManagerTest, AnswersTheLocationWithItsAddressOrWithTheGeocodingError)
{
    struct Case
    {
        const char *name;
        testsupport::CannedReply reply;
        bool withReGeocode;
        bool expectAddress;
        std::optional<qint64> expectedError;
    };
    const Case cases[] = {
        {"address", testsupport::CannedReply::json(kAddress), true, true, std::nullopt},
        {"no geocoding asked", testsupport::CannedReply::json(kAddress), false, false, std::nullopt},
        {"server error", testsupport::CannedReply::json("{}", 500), true, false, LocationError::ReGeocodeFailed},
        {"reply without an address", testsupport::CannedReply::json(R"({"error":"Unable to geocode"})"), true, false,
         LocationError::ReGeocodeFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        const auto answer = request(c.withReGeocode);
        ASSERT_TRUE(waitFor(answer));
        ASSERT_TRUE(answer->location);
        EXPECT_NEAR(answer->location->latitude, 39.909, 1e-6);
        EXPECT_NEAR(answer->location->longitude, 116.396333, 1e-6);
        EXPECT_EQ(answer->regeocode.has_value(), c.expectAddress);
        EXPECT_EQ(answer->error ? std::optional<qint64>(answer->error->code()) : std::nullopt, c.expectedError);
        if (answer->error) {
            EXPECT_EQ(answer->error->domain(), LocationError::domain());
            EXPECT_FALSE(answer->error->localizedDescription().isEmpty());
        }
    }
    ASSERT_EQ(server.requests().size(), 3) << "no request when no address is asked for";
    EXPECT_EQ(server.requests().first().queryValue("lat"), "39.909000");
    EXPECT_EQ(server.requests().first().queryValue("lon"), "116.396333");
    EXPECT_EQ(server.requests().first().queryValue("format"), "jsonv2");
}

TEST_F(LocationManagerTest, ReadsTheOpenGeocodersAddressParts)
{
    const std::optional<ReGeocode> found = ReGeocode::fromOpenGeocoderJson(kAddress);
    ASSERT_TRUE(found);
    EXPECT_EQ(QStringList({found->country, found->province, found->city, found->district, found->street, found->AOIName}),
              QStringList({"中国", "北京市", "北京市", "东城区", "东长安 街", "天安门广场"}));
    const std::optional<ReGeocode> town = ReGeocode::fromOpenGeocoderJson(R"({"address":{"town":"周庄镇","suburb":"昆山"}})");
    ASSERT_TRUE(town);
    EXPECT_EQ(town->city, "周庄镇");
    EXPECT_EQ(town->district, "昆山");
    EXPECT_TRUE(town->street.isNull()) << "a missing part stays null";
    for (const char *bad : {"", "[]", "{\"address\":\"x\"}", "not json"})
        EXPECT_FALSE(ReGeocode::fromOpenGeocoderJson(bad)) << bad;
}

TEST_F(LocationManagerTest, BothStepsTimeOutAfterTenSecondsOnThePlatformClock)
{
    // No fix: the location step times out with no location.
    useNmea(kNoFix);
    auto answer = request();
    Clock::advance(9.9);
    EXPECT_FALSE(answer->done);
    Clock::advance(0.2);
    ASSERT_TRUE(answer->done);
    EXPECT_FALSE(answer->location);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::TimeOut);

    // A fix, then a geocoder that never answers: the location comes with the timeout.
    useNmea(kFix);
    server.setReply(testsupport::CannedReply::held());
    answer = request();
    ASSERT_TRUE(server.waitForRequests(1));
    Clock::advance(9.9);
    EXPECT_FALSE(answer->done);
    Clock::advance(0.2);
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->location);
    EXPECT_FALSE(answer->regeocode);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::TimeOut);
}

// Stale positions flagged as no fix, epochs opened by ZDA or VTG, clocks that jump back and a
// corrupted line neither delay nor change the answer: the first real fix comes without the clock
// moving, with a real accuracy. A log without a fix is a receiver that never gets one.
TEST_F(LocationManagerTest, AnswersTheFirstRealFixOfAReceiverLogAtOnce)
{
    struct Case
    {
        const char *file;
        double latitude;
        double longitude;
        double accuracy;
    };
    const Case cases[] = {
        {"cold-start-clock-jump.nmea", 39.985390, 116.309463, 6.05},
        {"zda-first-south-west.nmea", -23.552057, -46.642797, 4},
        {"vtg-first-dead-reckoning-first.nmea", 31.236667, 121.476667, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        manager.setPositionSource(QStringLiteral(ZANQ_NMEA_FIXTURES_DIR "/%1").arg(QLatin1String(c.file)));
        const auto answer = request(false);
        ASSERT_TRUE(waitFor(answer));
        ASSERT_TRUE(answer->location);
        EXPECT_FALSE(answer->error);
        EXPECT_NEAR(answer->location->latitude, c.latitude, 1e-6);
        EXPECT_NEAR(answer->location->longitude, c.longitude, 1e-6);
        EXPECT_NEAR(answer->location->horizontalAccuracy, c.accuracy, 1e-9);
    }

    testsupport::LogLines log;
    manager.setPositionSource(QStringLiteral(ZANQ_NMEA_FIXTURES_DIR "/no-fix.nmea"));
    const auto answer = request(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains("holds no valid fix"); }));
    Clock::advance(10.1);
    ASSERT_TRUE(answer->done);
    EXPECT_FALSE(answer->location);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::TimeOut);
}

// Each part of an address is cut to its limit with a log line that does not repeat it; a reply
// beyond the size limit is refused. Neither shows up whole in any log line.
TEST_F(LocationManagerTest, KeepsTheGeocodersReplyWithinBounds)
{
    testsupport::LogLines log;
    const QString road = QString(ReGeocode::MaximumPartLength - 1, u'路') + QString::fromUtf8("🛣🛣🛣");
    server.setReply(testsupport::CannedReply::json(
        QStringLiteral(R"({"name":"%1","address":{"road":"%1","country":"中国"}})").arg(road).toUtf8()));
    auto answer = request();
    ASSERT_TRUE(waitFor(answer));
    ASSERT_TRUE(answer->regeocode);
    EXPECT_EQ(answer->regeocode->street, road.left(ReGeocode::MaximumPartLength - 1)) << "a surrogate pair is never split";
    EXPECT_EQ(answer->regeocode->AOIName, answer->regeocode->street);
    EXPECT_EQ(answer->regeocode->country, "中国");
    EXPECT_EQ(log.count(QStringLiteral("part \"road\" of %1 characters cut to 255").arg(road.size())), 1);

    const QByteArray huge(7 * 1024 * 1024, 'x');
    server.setReply(testsupport::CannedReply::json(R"({"address":{"road":")" + huge + R"("}})"));
    answer = request();
    ASSERT_TRUE(waitFor(answer));
    EXPECT_TRUE(answer->location);
    EXPECT_FALSE(answer->regeocode);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::ReGeocodeFailed);
    for (const QString &line : log.lines)
        EXPECT_LT(line.size(), 2 * ReGeocode::MaximumPartLength);
}

// A named pipe as the position file is refused at once, with a log line, instead of blocking the
// program in its open until some writer comes.
TEST_F(LocationManagerTest, RefusesAPositionFileThatIsNoRegularFile)
{
    const QString pipe = QDir(testsupport::currentHome()).absoluteFilePath("position.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    testsupport::LogLines log;
    manager.setPositionSource(pipe);
    const auto answer = request();
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer->location);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::LocateFailed);
    EXPECT_TRUE(log.contains("the NMEA file is not read (not a regular file)"));
}

// Only the start of a huge position file is read: a fix beyond the bound is not looked for, and
// the request times out as for a receiver without a fix.
TEST_F(LocationManagerTest, ReadsOnlyTheStartOfAHugePositionFile)
{
    const QString path = QDir(testsupport::currentHome()).absoluteFilePath("huge.nmea");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kNoFix);
    ASSERT_TRUE(file.resize(qint64(1) << 30)); // a hole: no disk used
    ASSERT_TRUE(file.seek(file.size()));
    file.write("\r\n" + kFix);
    file.close();
    manager.setPositionSource(path);
    testsupport::LogLines log;
    const auto answer = request(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains("holds no valid fix in its first"); }));
    Clock::advance(10.1);
    ASSERT_TRUE(answer->done);
    EXPECT_FALSE(answer->location);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), LocationError::TimeOut);
}

TEST_F(LocationManagerTest, RefusesWithoutPrivacyConsentOrSource)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        qint64 expected;
    };
    const Case cases[] = {
        {"privacy not agreed", [] { LocationService::updatePrivacyAgree(false); }, LocationError::PrivacyNotAgreed},
        {"notice without privacy information", [] { LocationService::updatePrivacyShow(true, false); },
         LocationError::PrivacyNotAgreed},
        {"unreadable NMEA file", [this] { manager.setPositionSource("/nonexistent/position.nmea"); }, LocationError::LocateFailed},
        {"no geocoding endpoint", [this] { manager.setReverseGeocodingURL(QString()); }, LocationError::BadURL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();
        const auto answer = request();
        ASSERT_TRUE(waitFor(answer));
        ASSERT_TRUE(answer->error);
        EXPECT_EQ(answer->error->code(), c.expected);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
