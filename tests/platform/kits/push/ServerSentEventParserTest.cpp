#include "platform/kits/push/ServerSentEventParser.h"

#include <gtest/gtest.h>

using platform::ServerSentEventParser;

namespace {

QStringList parseInPieces(const QByteArray &stream, int pieceSize)
{
    ServerSentEventParser parser;
    QStringList events;
    for (qsizetype i = 0; i < stream.size(); i += pieceSize)
        for (const auto &event : parser.feed(stream.mid(i, pieceSize)))
            events << event.type + "|" + event.data;
    return events;
}

} // namespace

TEST(ServerSentEventParser, EventsWhateverTheLineEndsAndPieces)
{
    struct Case { const char *name; QByteArray stream; QStringList events; };
    const Case cases[] = {
        {"LF", "event: notification\ndata: {\"a\":1}\n\n", {"notification|{\"a\":1}"}},
        {"CRLF", "event: notification\r\ndata: x\r\n\r\n", {"notification|x"}},
        {"CR", "event: notification\rdata: x\r\r", {"notification|x"}},
        {"default type, joined data", "data: one\ndata:two\n\n", {"message|one\ntwo"}},
        {"comments, id and retry skipped", ": keep-alive\nid: 7\nretry: 10\ndata: x\n\n", {"message|x"}},
        {"no data: nothing dispatched", "event: notification\n\ndata: y\n\n", {"message|y"}},
        {"unfinished event waits", "data: x\n", {}},
        {"UTF-8 split across pieces", "data: 北京\n\n", {"message|北京"}},
    };
    for (const Case &c : cases)
        for (int piece : {1, 2, 3, 1000})
            EXPECT_EQ(parseInPieces(c.stream, piece), c.events) << c.name << " in pieces of " << piece;
}

TEST(ServerSentEventParser, AnOversizedLineBreaksTheStream)
{
    ServerSentEventParser parser(16);
    EXPECT_TRUE(parser.feed("data: " + QByteArray(32, 'x')).isEmpty());
    EXPECT_TRUE(parser.isBroken());
    EXPECT_TRUE(parser.feed("\n\ndata: y\n\n").isEmpty());
}
