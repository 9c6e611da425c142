/*
 * Parses the stream one byte at a time. feed gathers each line in m_pending and ends it at CR, LF
 * or CRLF; m_skipLineFeed swallows the LF after a CR, even across feed calls. Each line goes to
 * takeLine, which builds the event in m_type and m_data and emits it at a blank line. breakStream
 * clears all state and stops parsing until reset.
 */
#include "platform/kits/push/ServerSentEventParser.h"

namespace platform {

namespace {
constexpr qsizetype kDataLinePrefixLength = 6; // "data: "
} // namespace

ServerSentEventParser::ServerSentEventParser(qsizetype maximumEventLength)
    : m_maximumEventLength(maximumEventLength), m_maximumLineLength(maximumEventLength + kDataLinePrefixLength)
{
}

void ServerSentEventParser::reset()
{
    m_pending.clear();
    m_skipLineFeed = false;
    m_broken = false;
    m_type.clear();
    m_data.clear();
}

void ServerSentEventParser::breakStream()
{
    reset();
    m_broken = true;
}

QList<ServerSentEventParser::Event> ServerSentEventParser::feed(const QByteArray &bytes)
{
    QList<Event> events;
    for (const char c : bytes) {
        if (m_broken)
            break;
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            m_skipLineFeed = c == '\r';
            takeLine(m_pending, events);
            m_pending.clear();
            continue;
        }
        m_pending.append(c);
        // Checked while the line is still growing, so an endless line is stopped without buffering
        // it whole.
        if (m_pending.size() > m_maximumLineLength)
            breakStream();
    }
    return events;
}

void ServerSentEventParser::takeLine(const QByteArray &line, QList<Event> &events)
{
    if (line.isEmpty()) {
        if (!m_data.isEmpty())
            events.append({m_type.isEmpty() ? QStringLiteral("message") : m_type,
                           QString::fromUtf8(m_data.chopped(1))});
        m_type.clear();
        m_data.clear();
        return;
    }
    if (line.startsWith(':'))
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    if (value.startsWith(' '))
        value.remove(0, 1);
    if (field == "event") {
        m_type = QString::fromUtf8(value);
    } else if (field == "data") {
        // The event's data once this line joins it: what came before (each line followed by its
        // LF) and this line's value.
        if (m_data.size() + value.size() > m_maximumEventLength) {
            breakStream();
            return;
        }
        m_data += value + '\n';
    }
}

} // namespace platform
