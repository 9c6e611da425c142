#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace platform {

// One NMEA 0183 sentence, "$TTSSS,field,...*hh": a two-letter talker (GP, GN, GL, GA, BD, ...),
// a three-letter type (GGA, RMC, ...) and its fields, empty ones kept in place. A proprietary
// sentence ("$PUBX,...") has the talker "P" and the rest of its address as its type.
struct NmeaSentence
{
    QByteArray talker;
    QByteArray type;
    QList<QByteArray> fields;

    // The field at the index, empty when the sentence is shorter.
    QByteArray field(qsizetype index) const { return index < fields.size() ? fields.at(index) : QByteArray(); }

    // Reads one line (its line end and any bytes before its last '$' are ignored). Nothing for
    // a line without a sentence, with a malformed address, without its checksum or with a wrong
    // one, with bytes outside printable ASCII, and for sentences longer than MaximumLength.
    static std::optional<NmeaSentence> parse(const QByteArray &line);

    // The standard allows 82 characters; receivers that add fields go somewhat beyond.
    static constexpr qsizetype MaximumLength = 256;
};

} // namespace platform
