#pragma once

#include "platform/kits/location/Location.h"

#include <QByteArray>
#include <QDate>
#include <memory>
#include <optional>

class QIODevice;

namespace platform {

struct NmeaSentence;

// Finds the first valid position fix in NMEA 0183 text, as fast as it is read: the timestamps
// in the text set no pace.
//
// Sentences are grouped into epochs by their time of day: a GGA, RMC, GLL, GST or ZDA whose
// time (or lack of one) differs from the current epoch's opens the next epoch, whichever way the
// time moved, since receiver clocks jump at a cold start; GSA, GSV, VTG and other sentences
// belong to the epoch they follow. An epoch holds a fix when at least one of its GGA, RMC and
// GLL sentences reports one with a readable position and none of them reports none:
// - GGA: quality 1 to 5 (satellites, differential, PPS, RTK fixed or float); 0 (none),
//   6 (estimated by dead reckoning), 7 (manual input) and 8 (simulation) are no fix;
// - RMC and GLL: status A and, when the sentence has a mode indicator, one of A, D, F, P, R.
// The position is the GGA's, else the RMC's, else the GLL's. The horizontal accuracy is the GST's
// error ellipse (root of the summed squares of its latitude and longitude errors) when the epoch
// has one, else its HDOP (GGA, else a GSA reporting a 2D or 3D fix) times HdopMetres, else
// negative. The timestamp is the fix's time on the last date read (RMC or ZDA, the fix's own epoch
// included), else on today's date (UTC); without a time it is invalid.
//
// Lines end at CR or LF; a line that is no sentence, fails its checksum or is longer than
// NmeaSentence::MaximumLength is counted and skipped. Nothing is read after the fix.
class NmeaReader
{
public:
    // Metres of horizontal error per unit of HDOP: the range error of an unaided consumer
    // receiver, the usual rule of thumb when the receiver gives no estimate of its own.
    static constexpr double HdopMetres = 5;

    NmeaReader();
    ~NmeaReader();

    // Takes text in pieces of any size.
    void feed(const QByteArray &bytes);
    // The end of the text closes the last epoch.
    void finish();
    // Feeds the device's bytes until a fix is found, the device ends or MostBytesWithoutFix have
    // been read, then finishes.
    std::optional<Location> read(QIODevice &device);
    // A receiver log holds about 1 kB a second; one without a fix in its first half hour or so
    // has none worth waiting for, and a huge file must not hold its reader for long.
    static constexpr qint64 MostBytesWithoutFix = 2 * 1024 * 1024;
    // Whether read() stopped at MostBytesWithoutFix with more text left.
    bool stoppedAtLimit() const { return m_stoppedAtLimit; }

    const std::optional<Location> &fix() const { return m_fix; }
    // Non-empty lines skipped as no sentence, a wrong checksum or too long.
    qint64 refusedLines() const { return m_refusedLines; }

private:
    struct Epoch;

    void takeLine();
    void take(const NmeaSentence &sentence);
    void takeDate(const QDate &date);
    void closeEpoch();

    QByteArray m_line;
    bool m_lineTooLong = false;
    qint64 m_refusedLines = 0;
    bool m_stoppedAtLimit = false;
    QDate m_lastDate;
    std::unique_ptr<Epoch> m_epoch;
    std::optional<Location> m_fix;
};

} // namespace platform
