/*
 * Finds the first valid position fix in NMEA text. Bytes are split into lines at CR or LF,
 * NmeaSentence parses each line, and sentences that share a time of day are gathered into one
 * Epoch. A change of time closes the epoch, which then becomes a Location unless one of its
 * sentences reported no fix. Once m_fix is set, all further input is ignored. read() feeds a
 * device in chunks up to MostBytesWithoutFix, then calls finish() to flush the last line and
 * epoch.
 */
#include "platform/kits/location/NmeaReader.h"

#include "platform/kits/location/NmeaSentence.h"

#include <QIODevice>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// kNoTime marks a missing or malformed time; kUnsetTime marks an epoch with no timed sentence yet,
// so the first such sentence closes nothing.
constexpr qint64 kNoTime = -1;
constexpr qint64 kUnsetTime = -2;
// Receivers write 99.99 for a dilution they could not compute.
constexpr double kUnknownDilution = 99;
// positive() takes only values below this, so any dilution of 99 or more counts as unknown.
constexpr qsizetype kReadChunk = 64 * 1024;

// A plain decimal: digits with at most one point, nothing else (no sign, exponent, "nan").
std::optional<double> decimal(const QByteArray &text)
{
    // For example, "4807.038" passes, while "-1", "1e3" and "." fail.
    if (text.isEmpty() || text.count('.') > 1 || text == ".")
        return std::nullopt;
    for (char c : text) {
        if (c != '.' && (c < '0' || c > '9'))
            return std::nullopt;
    }
    return text.toDouble();
}

// hhmmss with optional fractions, as milliseconds of the day.
qint64 timeOfDay(const QByteArray &text)
{
    const qsizetype point = text.indexOf('.');
    // The digits before any point must number six. For example, "123519.50" gives 12*3600000 +
    // 35*60000 + 19500 = 45319500 ms.
    if (!decimal(text) || (point < 0 ? text.size() : point) != 6)
        return kNoTime;
    const int hours = text.left(2).toInt();
    const int minutes = text.mid(2, 2).toInt();
    const double seconds = text.mid(4).toDouble();
    if (hours > 23 || minutes > 59 || seconds >= 60)
        return kNoTime;
    return qint64(hours) * 3600000 + qint64(minutes) * 60000 + qint64(std::floor(seconds * 1000));
}

// ddmm.mmm (or dddmm.mmm) and its hemisphere letter, as signed degrees.
std::optional<double> degrees(const QByteArray &text, const QByteArray &hemisphere, char positive, char negative,
                              double limit)
{
    const std::optional<double> value = decimal(text);
    if (!value || hemisphere.size() != 1 || (hemisphere.at(0) != positive && hemisphere.at(0) != negative))
        return std::nullopt;
    // For example, "4807.038" with N gives 48 + 7.038/60, about 48.1173 degrees. Minutes of 60 or
    // more, or a result past the limit, are refused.
    const double whole = std::floor(*value / 100);
    const double minutes = *value - whole * 100;
    const double result = whole + minutes / 60;
    if (minutes >= 60 || result > limit)
        return std::nullopt;
    return hemisphere.at(0) == negative ? -result : result;
}

// The value must lie strictly between zero and the bound; zero and the bound itself are refused.
std::optional<double> positive(const QByteArray &text, double below = std::numeric_limits<double>::infinity())
{
    const std::optional<double> value = decimal(text);
    if (!value || *value <= 0 || *value >= below)
        return std::nullopt;
    return value;
}

bool isFixMode(const QByteArray &mode)
{
    // An empty mode field is accepted; otherwise only A, D, F, P or R count as a fix.
    return mode.isEmpty() || (mode.size() == 1 && QByteArrayLiteral("ADFPR").contains(mode.at(0)));
}

} // namespace

struct NmeaReader::Epoch
{
    struct Position
    {
        double latitude;
        double longitude;
    };

    qint64 time = kUnsetTime;
    // Set when any position sentence of the epoch reports no fix or unreadable coordinates; it
    // spoils the whole epoch.
    bool noFixReported = false;
    std::optional<Position> gga, rmc, gll;
    std::optional<double> ggaDilution, gsaDilution, gstError;
    void report(std::optional<Position> *slot, bool fix, const std::optional<double> &latitude,
                const std::optional<double> &longitude)
    {
        if (fix && latitude && longitude)
            *slot = Position{*latitude, *longitude};
        else
            noFixReported = true;
    }
};

NmeaReader::NmeaReader()
    : m_epoch(std::make_unique<Epoch>())
{
}

NmeaReader::~NmeaReader() = default;

void NmeaReader::feed(const QByteArray &bytes)
{
    qsizetype from = 0;
    // Stops as soon as a fix exists, so the rest of the input is never parsed.
    while (from < bytes.size() && !m_fix) {
        qsizetype end = from;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        if (!m_lineTooLong) {
            m_line.append(bytes.constData() + from, end - from);
            // A line longer than twice the sentence maximum is dropped, but its end is still
            // awaited, and it is counted as refused once.
            if (m_line.size() > NmeaSentence::MaximumLength * 2) {
                m_lineTooLong = true;
                m_line.clear();
            }
        }
        // An unterminated line stays in m_line for the next feed() or finish().
        if (end == bytes.size())
            return;
        takeLine();
        from = end + 1;
    }
}

void NmeaReader::finish()
{
    if (m_fix)
        return;
    takeLine();
    closeEpoch();
}

std::optional<Location> NmeaReader::read(QIODevice &device)
{
    qint64 total = 0;
    while (!m_fix) {
        if (total >= MostBytesWithoutFix) {
            m_stoppedAtLimit = !device.atEnd();
            break;
        }
        const QByteArray chunk = device.read(qMin(kReadChunk, MostBytesWithoutFix - total));
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        feed(chunk);
    }
    finish();
    return m_fix;
}

void NmeaReader::takeLine()
{
    const bool tooLong = m_lineTooLong;
    const QByteArray line = std::exchange(m_line, QByteArray());
    m_lineTooLong = false;
    // Blank lines, such as the empty piece between CR and LF, are skipped without being counted.
    if (!tooLong && line.trimmed().isEmpty())
        return;
    const std::optional<NmeaSentence> sentence = tooLong ? std::nullopt : NmeaSentence::parse(line);
    if (sentence)
        take(*sentence);
    else
        ++m_refusedLines;
}

void NmeaReader::take(const NmeaSentence &s)
{
    // Sentences from talker P are ignored entirely.
    if (s.talker == "P")
        return;
    const QByteArray &type = s.type;
    if (type == "GGA" || type == "RMC" || type == "GLL" || type == "GST" || type == "ZDA") {
        // GLL carries its time in field 4; the other types carry it in field 0.
        const qint64 time = timeOfDay(s.field(type == "GLL" ? 4 : 0));
        // A different time, including a missing one after a valid one, closes the epoch first.
        // That close may set the fix, and then this sentence is dropped.
        if (m_epoch->time != kUnsetTime && m_epoch->time != time)
            closeEpoch();
        if (m_fix)
            return;
        m_epoch->time = time;
    }
    Epoch &epoch = *m_epoch;
    if (type == "GGA") {
        const QByteArray quality = s.field(5);
        // A GGA quality of 1 to 5 counts as a fix.
        epoch.report(&epoch.gga, quality.size() == 1 && quality.at(0) >= '1' && quality.at(0) <= '5',
                     degrees(s.field(1), s.field(2), 'N', 'S', 90), degrees(s.field(3), s.field(4), 'E', 'W', 180));
        // Only the first dilution of an epoch is kept.
        if (!epoch.ggaDilution)
            epoch.ggaDilution = positive(s.field(7), kUnknownDilution);
    } else if (type == "RMC") {
        epoch.report(&epoch.rmc, s.field(1) == "A" && isFixMode(s.field(11)), degrees(s.field(2), s.field(3), 'N', 'S', 90),
                     degrees(s.field(4), s.field(5), 'E', 'W', 180));
        const QByteArray date = s.field(8);
        if (date.size() == 6 && decimal(date)) {
            const int year = date.mid(4, 2).toInt();
            // Two-digit years below 80 fall in the 2000s: "050124" gives 5 January 2024, and
            // "230394" gives 23 March 1994.
            takeDate(QDate(year < 80 ? 2000 + year : 1900 + year, date.mid(2, 2).toInt(), date.left(2).toInt()));
        }
    } else if (type == "GLL") {
        epoch.report(&epoch.gll, s.field(5) == "A" && isFixMode(s.field(6)), degrees(s.field(0), s.field(1), 'N', 'S', 90),
                     degrees(s.field(2), s.field(3), 'E', 'W', 180));
    } else if (type == "GSA") {
        // A GSA dilution counts only when field 1 reports a 2D or 3D fix.
        if ((s.field(1) == "2" || s.field(1) == "3") && !epoch.gsaDilution)
            epoch.gsaDilution = positive(s.field(15), kUnknownDilution);
    } else if (type == "GST") {
        const std::optional<double> latitudeError = positive(s.field(5));
        const std::optional<double> longitudeError = positive(s.field(6));
        if (latitudeError && longitudeError)
            epoch.gstError = std::hypot(*latitudeError, *longitudeError);
    } else if (type == "ZDA") {
        if (s.field(1).size() == 2 && decimal(s.field(1)) && s.field(2).size() == 2 && decimal(s.field(2))
            && s.field(3).size() == 4 && decimal(s.field(3)))
            takeDate(QDate(s.field(3).toInt(), s.field(2).toInt(), s.field(1).toInt()));
    }
}

void NmeaReader::takeDate(const QDate &date)
{
    if (date.isValid())
        m_lastDate = date;
}

void NmeaReader::closeEpoch()
{
    const Epoch epoch = std::exchange(*m_epoch, Epoch{});
    // The position is taken from GGA first, then RMC, then GLL.
    const std::optional<Epoch::Position> &position = epoch.gga ? epoch.gga : epoch.rmc ? epoch.rmc : epoch.gll;
    if (epoch.noFixReported || !position)
        return;
    Location fix;
    fix.latitude = position->latitude;
    fix.longitude = position->longitude;
    const std::optional<double> dilution = epoch.ggaDilution ? epoch.ggaDilution : epoch.gsaDilution;
    // A GST error wins. Otherwise a dilution is scaled by HdopMetres, so 1.2 gives 1.2 ×
    // HdopMetres. With neither, the accuracy is -1.
    fix.horizontalAccuracy = epoch.gstError ? *epoch.gstError : dilution ? *dilution * HdopMetres : -1;
    if (epoch.time >= 0) {
        // With no date seen yet from RMC or ZDA, today's UTC date is used. An epoch without a
        // valid time gets no timestamp.
        const QDate date = m_lastDate.isValid() ? m_lastDate : QDateTime::currentDateTimeUtc().date();
        fix.timestamp = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(epoch.time)), Qt::UTC);
    }
    m_fix = fix;
}

} // namespace platform
