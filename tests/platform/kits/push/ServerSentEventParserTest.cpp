/*
 * Checks the parser that turns a byte stream into events with a type and data, feeding each stream
 * in slices of several sizes so that line ends, multi-byte characters and fields are cut across
 * feed calls. parseInPieces drives one parser through a whole stream and records each returned
 * event as "type|data", then whether the parser ended broken. The bound passed to the parser
 * limits what one unfinished event may gather. The tests expect a broken parser to return nothing
 * more until reset clears both the gathered event and the broken state.
 */
#include "platform/kits/push/ServerSentEventParser.h"

#include <gtest/gtest.h>

using platform::ServerSentEventParser;

namespace {

// Result of one run over a stream: the events in the order returned, each as "type|data", and the
// parser's broken state after the last slice.
struct Parsed
{
    QStringList events;
    bool broken = false;
};

// One parser sees every slice, so any state must carry across feed calls. With pieceSize 3, a
// 10-byte stream goes in as 3, 3, 3 and 1 bytes, because mid clips the last slice. The default
// bound of 1 MiB is far above every stream here, so only the tests that pass a bound can hit it.
Parsed parseInPieces(const QByteArray &stream, int pieceSize, qsizetype bound = 1024 * 1024)
{
    ServerSentEventParser parser(bound);
    Parsed parsed;
    for (qsizetype i = 0; i < stream.size(); i += pieceSize)
        for (const auto &event : parser.feed(stream.mid(i, pieceSize)))
            parsed.events << event.type + "|" + event.data;
    // Read once after the last slice, so a stream that breaks midway and is still fed afterwards
    // reports broken.
    parsed.broken = parser.isBroken();
    return parsed;
}

} // namespace

TEST(ServerSentEventParser, EventsWhateverTheLineEndsAndPieces)
{
    // The same events must come out for every slice size. For example, in the CRLF case with
    // 1-byte slices, CR and LF arrive in separate calls. If they counted as two line ends, the
    // empty line would drop the "notification" type before the data line, and the event would come
    // out as "message|x".
    struct Case { const char *name; QByteArray stream; QStringList events; };
    // The blank line in "no data" ends an event that has only a type: nothing is dispatched and
    // the type is dropped, so the next event defaults to "message". "data:two" has no space after
    // the colon, and data lines join with LF.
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
    // Slice sizes 1, 2 and 3 cut lines, line ends and the three-byte UTF-8 characters at every
    // offset; 1000 feeds each stream whole.
    for (const Case &c : cases)
        for (int piece : {1, 2, 3, 1000})
            EXPECT_EQ(parseInPieces(c.stream, piece).events, c.events) << c.name << " in pieces of " << piece;
}

TEST(ServerSentEventParser, AnOversizedLineBreaksTheStream)
{
    // Bound 16 against a line carrying 32 bytes of data: the parser breaks even though no line end
    // has arrived yet.
    ServerSentEventParser parser(16);
    EXPECT_TRUE(parser.feed("data: " + QByteArray(32, 'x')).isEmpty());
    EXPECT_TRUE(parser.isBroken());
    // Once broken, even a complete event fed later yields nothing.
    EXPECT_TRUE(parser.feed("\n\ndata: y\n\n").isEmpty());
}

// Every line here is far shorter than the bound: only what one unfinished event gathers may break
// the stream, and nothing is parsed after that.
TEST(ServerSentEventParser, AnEventOutgrowingTheBoundBreaksTheStream)
{
    // Follows a run of data lines that has no blank line. Its leading blank line would end the
    // gathered event, and "after" would then be parsed, unless the stream is already broken.
    const QByteArray after = "\n\ndata: after\n\n";
    struct Case { const char *name; QByteArray stream; bool broken; QStringList events; };
    // With bound 24: 40 empty data lines join into 39 LF bytes and break the stream. 20 lines of
    // "ab" join into 20 × 2 + 19 = 59 bytes. The event "a\nb" (3 bytes) ends before the empty
    // lines break the stream. 20 separate events of 3 bytes each never break it, because the count
    // starts over with each event. 20 rounds of comment, event and id add nothing to the count,
    // and the last type "x" is kept.
    const Case cases[] = {
        {"empty data lines without end", QByteArray("data:\n").repeated(40) + after, true, {}},
        {"short data lines without end", QByteArray("data: ab\n").repeated(20) + after, true, {}},
        {"an event ends in time", "data: a\ndata: b\n\n" + QByteArray("data:\n").repeated(40) + after, true,
         {"message|a\nb"}},
        {"the bound is per event", QByteArray("data: abc\n\n").repeated(20), false,
         QStringList(20, "message|abc")},
        {"comments and other fields gather nothing",
         QByteArray(": keep-alive\nevent: x\nid: 1\n").repeated(20) + "data: y\n\n", false, {"x|y"}},
    };
    for (const Case &c : cases) {
        for (int piece : {1, 7, 1000}) {
            // Piece sizes 1, 7 and 1000 with bound 24: whether a stream breaks must not depend on
            // where the slices cut it.
            const Parsed parsed = parseInPieces(c.stream, piece, 24);
            EXPECT_EQ(parsed.broken, c.broken) << c.name << " in pieces of " << piece;
            EXPECT_EQ(parsed.events, c.events) << c.name << " in pieces of " << piece;
        }
    }
}

// The bound is on what the event delivers: its data, lines joined with LF, prefixes not counted.
// Exactly at the bound passes; one byte more breaks the stream, in one line or over several.
TEST(ServerSentEventParser, TheBoundCountsTheEventsDataExactly)
{
    const qsizetype bound = 24;
    const QByteArray full(bound, 'x');
    struct Case { const char *name; QByteArray stream; bool broken; };
    // Bound 24. Two lines of 22 and 1 bytes plus their joining LF make 24 and pass; 23 + 1 + 1 =
    // 25 breaks. After a 23-byte line, one empty data line adds an LF to reach 24, and a second
    // reaches 25. A comment line of ":" plus 29 bytes is 30 long, as long as "data: " plus 24
    // bytes, and passes; 31 breaks. Unfinished, 25 data bytes already break the stream.
    const Case cases[] = {
        {"one line at the bound", "data: " + full + "\n\n", false},
        {"one line at the bound without its space", "data:" + full + "\n\n", false},
        {"one line a byte past the bound", "data: " + full + "x\n\n", true},
        {"one line a byte past the bound, unfinished", "data: " + full + "x", true},
        {"lines and their LF at the bound", "data: " + full.left(bound - 2) + "\ndata: x\n\n", false},
        {"lines and their LF a byte past the bound", "data: " + full.left(bound - 1) + "\ndata: x\n\n", true},
        {"an empty line after a full one", "data: " + full.left(bound - 1) + "\ndata:\n\n", false},
        {"a second empty line after a full one", "data: " + full.left(bound - 1) + "\ndata:\ndata:\n\n", true},
        {"a comment as long as the longest data line", ":" + QByteArray(bound + 5, 'c') + "\ndata: y\n\n", false},
        {"a comment a byte longer", ":" + QByteArray(bound + 6, 'c') + "\ndata: y\n\n", true},
    };
    for (const Case &c : cases) {
        for (int piece : {1, 5, 1000}) {
            const Parsed parsed = parseInPieces(c.stream, piece, bound);
            EXPECT_EQ(parsed.broken, c.broken) << c.name << " in pieces of " << piece;
            // A broken stream yields no event at all, not even the "data: y" event that follows an
            // overlong comment.
            EXPECT_EQ(parsed.events.size(), c.broken ? 0 : 1) << c.name << " in pieces of " << piece;
        }
    }
}

// A new stream starts clean: nothing of the last one's unfinished event (its type, its data, a
// line cut short) joins the first event of the next, and a broken stream parses again.
TEST(ServerSentEventParser, ResetForgetsTheUnfinishedEvent)
{
    const QByteArray next = "data: {\"payload\":\"next\"}\n\n";
    // Each half leaves something behind: a type with no data, a type and data without a blank
    // line, a line cut inside its value, a data line ended by CR, or a 64-byte line that breaks
    // the parser at bound 32.
    const QList<QByteArray> halves = {
        "event: notification\n",
        "event: notification\ndata: {\"payload\":\"half\"}\n",
        "data: {\"pay",
        "data: half\r",
        "data: " + QByteArray(64, 'x'),
    };
    for (const QByteArray &half : halves) {
        ServerSentEventParser parser(32);
        EXPECT_TRUE(parser.feed(half).isEmpty());
        parser.reset();
        // reset must also clear the broken state left by the 64-byte half.
        EXPECT_FALSE(parser.isBroken());
        const QList<ServerSentEventParser::Event> events = parser.feed(next);
        ASSERT_EQ(events.size(), 1) << half.constData();
        // Type "message" shows that no earlier type carried over; data equal to the next event's
        // alone shows that no gathered data or cut line joined it.
        EXPECT_EQ(events.first().type, "message") << half.constData();
        EXPECT_EQ(events.first().data, "{\"payload\":\"next\"}") << half.constData();
    }
}
