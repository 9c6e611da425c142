#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Splits a server-sent event stream (text/event-stream) into events, as bytes arrive in any
// pieces. Lines end with LF, CRLF or CR; "event:" names the event (default "message"); "data:"
// lines are joined with LF; comments (":") and "id:"/"retry:" fields are skipped; a blank line
// dispatches the event unless it carries no data. A line longer than the limit marks the stream
// as broken: nothing more is parsed.
class ServerSentEventParser
{
public:
    struct Event
    {
        QString type;
        QString data;
    };

    explicit ServerSentEventParser(qsizetype maximumLineLength = 1024 * 1024);

    // The events completed by these bytes, in order.
    QList<Event> feed(const QByteArray &bytes);
    bool isBroken() const { return m_broken; }

private:
    void takeLine(const QByteArray &line, QList<Event> &events);

    qsizetype m_maximumLineLength;
    QByteArray m_pending;
    bool m_skipLineFeed = false; // a CR ended the last line: a following LF belongs to it
    bool m_broken = false;
    QString m_type;
    QStringList m_data;
    bool m_hasData = false;
};

} // namespace platform
