#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Splits a server-sent event stream (text/event-stream) into events, as bytes arrive in any
// pieces. Lines end with LF, CRLF or CR; "event:" names the event (default "message"); "data:"
// lines are joined with LF; comments (":") and "id:"/"retry:" fields are skipped; a blank line
// dispatches the event unless it carries no data.
//
// An event's data (what the event would deliver: its data lines joined with LF) may hold at most
// maximumEventLength bytes; a line at most as many as the longest data line that fits ("data: "
// and the data). The event is bounded, not only each line: a stream of short data lines that
// never ends its event would otherwise grow without limit. Past either bound the stream is
// marked as broken: what was pending is dropped and nothing more is parsed until reset().
class ServerSentEventParser
{
public:
    struct Event
    {
        QString type;
        QString data;
    };

    explicit ServerSentEventParser(qsizetype maximumEventLength = 1024 * 1024);

    // The events completed by these bytes, in order.
    QList<Event> feed(const QByteArray &bytes);
    bool isBroken() const { return m_broken; }
    // Starts over, as for a new stream: nothing of an unfinished event is kept.
    void reset();

private:
    void takeLine(const QByteArray &line, QList<Event> &events);
    void breakStream();

    qsizetype m_maximumEventLength;
    qsizetype m_maximumLineLength;
    QByteArray m_pending;
    bool m_skipLineFeed = false; // a CR ended the last line: a following LF belongs to it
    bool m_broken = false;
    QString m_type;
    QByteArray m_data; // every data line so far, each followed by LF
};

} // namespace platform
