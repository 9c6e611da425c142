// The NMEA reader: sentences and their checksums, which epochs hold a fix, the accuracy it
// derives, and receiver logs read whole, in pieces and with odd line ends.
#include "platform/kits/KitsTestSupport.h"
#include "platform/kits/location/NmeaReader.h"
#include "platform/kits/location/NmeaSentence.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cmath>

using namespace platform;

namespace {

using kitstest::checksummed;

// Joins the bodies into one text, giving each its checksum and a CR LF; an empty list gives empty
// text, which the bad-checksum case below relies on.
QByteArray lines(const QByteArrayList &bodies)
{
    QByteArray text;
    for (const QByteArray &body : bodies)
        text += checksummed(body) + "\r\n";
    return text;
}

// Feeds the whole text in one piece and calls finish() before asking for the fix, in the same
// order the log tests use.
std::optional<Location> firstFix(const QByteArray &text)
{
    NmeaReader reader;
    reader.feed(text);
    reader.finish();
    return reader.fix();
}

// A file that cannot be opened is recorded as a test failure, but the function still returns, with
// empty bytes, so the case goes on and fails on its expectations.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ZANQ_NMEA_FIXTURES_DIR "/%1").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(NmeaSentenceTest, ChecksumTalkerAndFieldsDecideWhatIsASentence)
{
    // The GN talker matters for the torn-sentence case: its expected talker is GN, not GP, so
    // parsing must start at the last dollar sign.
    const QByteArray gga = checksummed("GNGGA,083559.00,3954.5400,N,11623.7800,E,1,08,0.9,50.0,M,0.0,M,,");
    struct Case
    {
        const char *name;
        QByteArray line;
        const char *talker; // nullptr: refused
        const char *type;
    };
    // The wrong-checksum case replaces the last hex digit with one that is sure to differ: a final
    // '0' becomes '1', and any other digit becomes '0'. The "too long" body is longer than
    // NmeaSentence::MaximumLength by the address alone.
    const Case cases[] = {
        {"with CR LF", gga + "\r\n", "GN", "GGA"},
        {"lower-case checksum", "$GPGSV,1,1,02*7b", "GP", "GSV"},
        {"GLONASS", checksummed("GLGSV,1,1,00"), "GL", "GSV"},
        {"Galileo", checksummed("GAGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99,3"), "GA", "GSA"},
        {"BeiDou", checksummed("BDGSV,1,1,00"), "BD", "GSV"},
        {"proprietary", checksummed("PUBX,00,,,,"), "P", "UBX"},
        {"a torn sentence before the last dollar", "$GPGGA,0835" + gga, "GN", "GGA"},
        {"wrong checksum", gga.left(gga.size() - 1) + (gga.endsWith('0') ? "1" : "0"), nullptr, nullptr},
        {"no checksum", "$GPGLL,,,,,,V,N", nullptr, nullptr},
        {"checksum not hex", "$GPGSV,1,1,00*G9", nullptr, nullptr},
        {"bytes after the checksum", gga + "xy", nullptr, nullptr},
        {"no dollar", gga.mid(1), nullptr, nullptr},
        {"lower-case address", checksummed("gpgga,,,,,,0,,,,,,,,"), nullptr, nullptr},
        {"short address", checksummed("GPGG,1"), nullptr, nullptr},
        {"control byte", checksummed(QByteArray("GPGSV,1,1,0\x01", 12)), nullptr, nullptr},
        {"too long", checksummed("GPTXT," + QByteArray(NmeaSentence::MaximumLength, 'x')), nullptr, nullptr},
        {"empty", "", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NmeaSentence> sentence = NmeaSentence::parse(c.line);
        // A null talker means parse must refuse the line, so presence is checked first and the
        // remaining fields only for accepted lines.
        ASSERT_EQ(sentence.has_value(), c.talker != nullptr);
        if (!sentence)
            continue;
        EXPECT_EQ(sentence->talker, c.talker);
        EXPECT_EQ(sentence->type, c.type);
    }
    const std::optional<NmeaSentence> parsed = NmeaSentence::parse(gga);
    ASSERT_TRUE(parsed);
    // The GGA body has 14 comma-separated fields after the address, counting the two empty ones at
    // the end. Indexing is zero-based from the first field after the address, so field(5) is the
    // quality "1" (time, lat, N, lon, E, quality).
    EXPECT_EQ(parsed->fields.size(), 14) << "empty fields keep their places";
    EXPECT_EQ(parsed->field(5), "1");
    // An index past the end gives an empty field instead of failing.
    EXPECT_TRUE(parsed->field(99).isEmpty());
}

// Snippets of receiver output: which epochs hold a fix, and what it says.
TEST(NmeaReaderTest, OnlyEpochsWithAFixGiveAPosition)
{
    const QByteArray fixGga = "GPGGA,083558.00,3959.1234,N,11618.5678,E,1,07,1.20,51.8,M,-8.5,M,,";
    // ddmm.mmmm becomes degrees plus minutes over 60: 3959.1234 gives 39 + 59.1234 / 60 =
    // 39.98539, and 11618.5678 gives 116.309463.
    const double lat = 39 + 59.1234 / 60;
    const double lon = 116 + 18.5678 / 60;
    struct Case
    {
        const char *name;
        QByteArrayList sentences;
        // An empty latitude means no fix is expected. An accuracy of -1 means the reader reports
        // it as unknown, as for RMC or GLL alone, or HDOP 99.99.
        std::optional<double> latitude; // nothing: no fix
        double longitude = 0;
        double accuracy = -1;
    };
    // The expected accuracies are HDOP times five: 1.20 gives 6, 0.80 gives 4, and the GSA HDOP
    // 1.5 gives 7.5. The GST case gives 2 = sqrt(1.2² + 1.6²) from the latitude and longitude
    // deviations, taking precedence over the GGA HDOP. In the clock-jump case, the later GGA with
    // HDOP 1.10 is never used, because the first fix wins.
    const Case cases[] = {
        {"GGA quality 1", {fixGga}, lat, lon, 6},
        {"GGA quality 2 (differential)", {"GNGGA,083558.00,3959.1234,N,11618.5678,E,2,12,0.80,51.8,M,-8.5,M,1.0,0000"}, lat, lon, 4},
        {"GGA quality 0 with the last position, then a fix",
         {"GPGGA,083557.00,3959.2530,N,11618.5678,E,0,03,4.50,52.1,M,-8.5,M,,", fixGga}, lat, lon, 6},
        {"GGA quality 6 (dead reckoning)", {"GPGGA,083557.00,3959.2530,N,11618.5678,E,6,00,1.0,52.1,M,-8.5,M,,"}, std::nullopt},
        {"GGA quality 0 without fields", {"GPGGA,,,,,,0,00,99.99,,,,,,"}, std::nullopt},
        {"RMC status V, then A",
         {"GPRMC,083557.00,V,3959.2530,N,11618.5678,E,,,141226,,,N", "GPRMC,083558.00,A,3959.1234,N,11618.5678,E,0.01,,141226,,,A"},
         lat, lon, -1},
        {"RMC status A without mode indicator", {"GPRMC,083558,A,3959.1234,N,11618.5678,E,0.0,0.0,141226,,"}, lat, lon, -1},
        {"RMC status A in estimated mode", {"GNRMC,083558.00,A,3959.1234,N,11618.5678,E,0.0,,141226,,,E,V"}, std::nullopt},
        {"GLL status V, then A",
         {"GPGLL,3959.2530,N,11618.5678,E,083557.00,V,N", "GPGLL,3959.1234,N,11618.5678,E,083558.00,A,A"}, lat, lon, -1},
        {"RMC A and GGA 0 in one epoch disagree",
         {"GPRMC,083558.00,A,3959.1234,N,11618.5678,E,0.01,,141226,,,A", "GPGGA,083558.00,3959.1234,N,11618.5678,E,0,03,4.5,,,,,,"},
         std::nullopt},
        {"ZDA opens the epoch", {"GPZDA,083558.00,14,12,2026,00,00", fixGga}, lat, lon, 6},
        {"VTG opens the epoch, HDOP from GSA",
         {"GPVTG,,T,,M,0.01,N,0.02,K,A", "GPRMC,083558.00,A,3959.1234,N,11618.5678,E,0.01,,141226,,,A",
          "GPGSA,A,3,05,13,15,18,,,,,,,,,2.0,1.5,1.2"},
         lat, lon, 7.5},
        {"GSA without a fix gives no HDOP",
         {"GPRMC,083558.00,A,3959.1234,N,11618.5678,E,0.01,,141226,,,A", "GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99"}, lat, lon, -1},
        {"GST error ellipse before HDOP", {fixGga, "GPGST,083558.00,3.1,2.4,1.5,45.0,1.2,1.6,8.0"}, lat, lon, 2},
        {"HDOP 99.99 is unknown", {"GPGGA,083558.00,3959.1234,N,11618.5678,E,1,03,99.99,,,,,,"}, lat, lon, -1},
        {"south and west",
         {"GNGGA,120003.00,2333.1234,S,04638.5678,W,1,12,0.80,760.2,M,-5.1,M,,"}, -(23 + 33.1234 / 60), -(46 + 38.5678 / 60), 4},
        {"clock jumps back at cold start, straight into the fix",
         {"GPGGA,083616.00,3959.2530,N,11618.5678,E,0,03,4.50,52.1,M,-8.5,M,,", fixGga,
          "GPGGA,083559.00,3959.1300,N,11618.5600,E,1,07,1.10,51.8,M,-8.5,M,,"},
         lat, lon, 6},
        {"bad checksum", {}, std::nullopt},
        {"latitude beyond 90 degrees", {"GPGGA,083558.00,9100.0000,N,11618.5678,E,1,07,1.2,,,,,,"}, std::nullopt},
        {"minutes beyond 59", {"GPGGA,083558.00,3975.0000,N,11618.5678,E,1,07,1.2,,,,,,"}, std::nullopt},
        {"not a number", {"GPGGA,083558.00,nan,N,11618.5678,E,1,07,1.2,,,,,,"}, std::nullopt},
        {"hemisphere missing", {"GPGGA,083558.00,3959.1234,,11618.5678,E,1,07,1.2,,,,,,"}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = lines(c.sentences);
        // Putting a '0' before '*' adds 0x30 to the XOR of the body, so the stated checksum can no
        // longer match.
        if (c.sentences.isEmpty()) // a fix whose checksum no longer matches
            text = checksummed(fixGga).replace("*", "0*") + "\r\n";
        const std::optional<Location> fix = firstFix(text);
        ASSERT_EQ(fix.has_value(), c.latitude.has_value());
        if (!fix)
            continue;
        EXPECT_NEAR(fix->latitude, *c.latitude, 1e-9);
        EXPECT_NEAR(fix->longitude, c.longitude, 1e-9);
        // The comparison is exact: -1 and products such as 1.20 × 5 are expected without
        // tolerance.
        EXPECT_DOUBLE_EQ(fix->horizontalAccuracy, c.accuracy);
    }
}

// Real receivers' logs: power-on epochs with empty fields, stale positions flagged as no fix,
// clock jumps, other constellations, epochs opened by ZDA or VTG, a corrupted line.
TEST(NmeaReaderTest, ReadsTheFirstFixOfReceiverLogs)
{
    struct Case
    {
        const char *file;
        std::optional<double> latitude;
        double longitude;
        double accuracy;
        const char *timestamp;
        // This counts the lines the reader rejected, such as the corrupted line in two of the
        // logs; it stays 0 when every line parsed.
        qint64 refused;
    };
    // Accuracy is written as the HDOP in each log times NmeaReader::HdopMetres, so the case
    // follows that constant. The no-fix log expects no timestamp and no refused line.
    const Case cases[] = {
        {"cold-start-clock-jump.nmea", 39 + 59.1234 / 60, 116 + 18.5678 / 60, 1.21 * NmeaReader::HdopMetres,
         "2026-12-14T08:35:58.000Z", 1},
        {"zda-first-south-west.nmea", -(23 + 33.1234 / 60), -(46 + 38.5678 / 60), 0.8 * NmeaReader::HdopMetres,
         "2026-12-14T12:00:03.000Z", 0},
        {"vtg-first-dead-reckoning-first.nmea", 31 + 14.2 / 60, 121 + 28.6 / 60, 2, "2026-12-14T02:05:11.000Z", 1},
        {"no-fix.nmea", std::nullopt, 0, 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray text = fixture(c.file);
        QByteArray crOnly = text;
        // A second variant uses bare CR line ends, to check that CR alone also ends a line.
        crOnly.replace("\r\n", "\r");
        // Each variant is read in one piece and one byte per feed. Both readers must give the same
        // fix and refused count, so nothing may depend on where the input is split.
        for (const QByteArray &variant : {text, crOnly}) {
            NmeaReader reader;
            reader.feed(variant);
            reader.finish();
            NmeaReader byteByByte;
            for (char byte : variant)
                byteByByte.feed(QByteArray(1, byte));
            byteByByte.finish();
            for (const NmeaReader *read : {&reader, &byteByByte}) {
                ASSERT_EQ(read->fix().has_value(), c.latitude.has_value());
                EXPECT_EQ(read->refusedLines(), c.refused);
                if (!c.latitude)
                    continue;
                EXPECT_NEAR(read->fix()->latitude, *c.latitude, 1e-9);
                EXPECT_NEAR(read->fix()->longitude, c.longitude, 1e-9);
                EXPECT_DOUBLE_EQ(read->fix()->horizontalAccuracy, c.accuracy);
                // The fix time is checked as an ISO string with milliseconds and a trailing Z, so
                // it must come out as UTC.
                EXPECT_EQ(read->fix()->timestamp.toString(Qt::ISODateWithMs), c.timestamp);
            }
        }
    }
}

// One line of about 2 MiB comes across two feeds and ends only at the '\n'. It must count as a
// single refused line, without the reader keeping it whole.
TEST(NmeaReaderTest, SkipsOverlongLinesAndStopsAtTheFix)
{
    NmeaReader reader;
    reader.feed("$GPTXT," + QByteArray(1 << 20, 'x'));
    reader.feed(QByteArray(1 << 20, 'y') + "\n");
    // The first GGA is the fix. The zero-position GGA, the GSV and the garbage after it must not
    // replace the fix or add refused lines.
    reader.feed(lines({"GPGGA,083558.00,3959.1234,N,11618.5678,E,1,07,1.20,51.8,M,-8.5,M,,",
                       "GPGGA,083559.00,0000.0000,N,00000.0000,E,1,07,1.20,51.8,M,-8.5,M,,", "GPGSV,1,1,00"}));
    reader.feed("garbage after the fix\n");
    reader.finish();
    ASSERT_TRUE(reader.fix());
    EXPECT_NEAR(reader.fix()->latitude, 39 + 59.1234 / 60, 1e-9);
    EXPECT_EQ(reader.refusedLines(), 1) << "the overlong line only; nothing is read after the fix";
    // Accuracy must be a number even when the input was mostly refused.
    EXPECT_FALSE(std::isnan(reader.fix()->horizontalAccuracy));
}

} // namespace
