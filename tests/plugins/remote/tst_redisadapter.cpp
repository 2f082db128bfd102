/*
 * Checks RedisAdapter, which turns a RedisCommand into Redis protocol bytes and parses reply bytes
 * into a RedisReply tree kept on the command. encode sizes the output with one call and fills it
 * with a second, dump renders a reply tree as short text for comparison, and feed acts as a
 * receive loop that appends chunks and drops whatever Decode reports as consumed. The tests pin
 * exact request bytes, sizing, refused arguments, accepted and refused replies, splits at every
 * byte, and the adapter state that lasts between Decode calls until Reset.
 */
#include "redisadapter.h"
#include "rediscommand.h"
#include "redisreply.h"

#include <QtTest>

#include <cstring>

namespace {

QByteArray encode(const RedisCommand &command)
{
    RedisAdapter adapter;
    unsigned length = 0;
    // A null buffer asks only for the size: 0x100000 with length set is expected, and anything
    // else is reported as "<no size>".
    if (adapter.Encode(nullptr, &length, &command) != 0x100000)
        return "<no size>";
    // Filled with 0xee so any byte the encoder did not write would show in the comparison; the
    // second call sets length to the bytes written, and the result is cut to that.
    QByteArray out(int(length), '\xee');
    if (adapter.Encode(out.data(), &length, &command) != 0)
        return "<failed>";
    out.truncate(int(length));
    return out;
}

// Renders a reply tree compactly: i:12, b"x", e"..", s"..", n, [a,b].
QByteArray dump(const RedisReply *r)
{
    if (!r)
        return "<none>";
    switch (r->type) {
    case RedisReply::Integer:
        return "i:" + QByteArray::number(r->integer);
    case RedisReply::Bulk:
        // Bulk uses the stored length, so embedded CR LF or NUL bytes survive, while error and
        // status texts are read up to their first NUL.
        return "b\"" + QByteArray(r->text, r->length) + '"';
    case RedisReply::Error:
        return "e\"" + QByteArray(r->text) + '"';
    case RedisReply::Status:
        return "s\"" + QByteArray(r->text) + '"';
    case RedisReply::Null:
        return "n";
    case RedisReply::Array: {
        QByteArray out = "[";
        for (int i = 0; i < r->count; ++i)
            out += (i ? "," : "") + dump(r->element(i));
        return out + "]";
    }
    default:
        // Any other type prints as "<unread>", so a reply of an unexpected type fails the
        // comparison.
        return "<unread>";
    }
}

// Feeds the chunks the way a receive loop does: consumed bytes are dropped from the front.
int feed(RedisAdapter &adapter, RedisCommand &command, const QList<QByteArray> &chunks)
{
    QByteArray pending;
    int result = 0x100000;
    for (const QByteArray &chunk : chunks) {
        pending += chunk;
        int length = pending.size();
        // Decode is offered all pending bytes and reports through length how many it took; a
        // length below zero or above what was offered makes feed return -2.
        result = adapter.Decode(pending.constData(), &length, &command);
        if (length < 0 || length > pending.size())
            return -2;
        // Only consumed bytes are removed, so an unfinished line stays pending: if Decode took
        // none of ":1", the next call sees ":12\r\n".
        pending.remove(0, length);
        // Feeding stops at the first result other than 0x100000; if the chunks run out first, feed
        // returns 0x100000 itself.
        if (result != 0x100000)
            break;
    }
    return result;
}

} // namespace

class TestRedisAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodeRequests_data();
    void encodeRequests();
    void encodeSizes();
    void addArgumentRefusals();
    void decode_data();
    void decode();
    void splitAtEveryPosition_data();
    void splitAtEveryPosition();
    void resetDropsPartialReply();
    void commandWithReplyReadsNothing();
};

void TestRedisAdapter::encodeRequests_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("discovery") << QByteArray("hgetall") << QVariantList{QByteArray("TRANSLATOR")}
                               << QByteArray("*2\r\n$7\r\nhgetall\r\n$10\r\nTRANSLATOR\r\n");
    QTest::newRow("translate one glyph")
        << QByteArray("TRANSLATE")
        << QVariantList{QByteArray("tok"), QByteArray("HieroGlyph"), 1, 0, 12, 34, 0, 0}
        << QByteArray("*9\r\n$9\r\nTRANSLATE\r\n$3\r\ntok\r\n$10\r\nHieroGlyph\r\n$1\r\n1\r\n"
                      "$1\r\n0\r\n$2\r\n12\r\n$2\r\n34\r\n$1\r\n0\r\n$1\r\n0\r\n");
    // Integers are sent as decimal bulk strings; INT_MIN takes 11 characters including the sign.
    QTest::newRow("integers") << QByteArray("X") << QVariantList{200, -5, INT_MIN}
                              << QByteArray("*4\r\n$1\r\nX\r\n$3\r\n200\r\n$2\r\n-5\r\n"
                                            "$11\r\n-2147483648\r\n");
    // An empty text argument becomes a zero-length bulk string: $0 followed by two CR LF.
    QTest::newRow("empty string and no arguments")
        << QByteArray("PING") << QVariantList{QByteArray("")}
        << QByteArray("*2\r\n$4\r\nPING\r\n$0\r\n\r\n");
}

void TestRedisAdapter::encodeRequests()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, expected);

    QList<QByteArray> keep; // texts must outlive the command
    RedisCommand command(name.constData());
    for (const QVariant &v : arguments) {
        // Int variants go through the integer overload and everything else is added as text; every
        // AddArgument must return 0.
        if (v.type() == QVariant::Int) {
            QCOMPARE(command.AddArgument(v.toInt()), 0);
        } else {
            keep << v.toByteArray();
            QCOMPARE(command.AddArgument(keep.last().constData()), 0);
        }
    }
    QCOMPARE(encode(command), expected);
}

void TestRedisAdapter::encodeSizes()
{
    // A full eight-byte code has no terminator: counted bytes stop at the count, and zero
    // bytes inside counted bytes are data.
    const char code[8] = {'A', 'a', '1', '2', '3', '4', '5', '6'};
    RedisCommand command("C");
    // strnlen stops at 8 because the array holds no NUL, so the whole code is passed.
    QCOMPARE(command.AddArgument(code, int(strnlen(code, 8))), 0);
    QCOMPARE(command.AddArgument("a\0b", 3), 0);
    // 34 bytes: 4 for *3, 7 for the name, 14 for the code and 9 for a\0b with its CR LF; the
    // explicit size keeps the embedded NUL that a plain literal would stop at.
    QCOMPARE(encode(command), QByteArray("*3\r\n$1\r\nC\r\n$8\r\nAa123456\r\n$3\r\na\0b\r\n", 34));

    // Too small a buffer asks for the estimate; a large request fits exactly what it needs.
    RedisAdapter adapter;
    unsigned length = 4;
    char small[4];
    // A 4-byte buffer is too small: 0x100000 comes back and length becomes at least the 34 needed,
    // possibly more, since it is an estimate.
    QCOMPARE(adapter.Encode(small, &length, &command), 0x100000);
    QVERIFY(length >= 34u);

    RedisCommand big("TRANSLATE");
    // 5000 integer arguments, the last being 4999 * 1000 = 4999000, plus the name give the *5001
    // header.
    for (int i = 0; i < 5000; ++i)
        big.AddArgument(i * 1000);
    QByteArray bytes = encode(big);
    QVERIFY(bytes.startsWith("*5001\r\n$9\r\nTRANSLATE\r\n$1\r\n0\r\n$4\r\n1000\r\n"));
    QVERIFY(bytes.endsWith("$7\r\n4999000\r\n"));
}

void TestRedisAdapter::addArgumentRefusals()
{
    RedisCommand command("X");
    // Null text, null text with a length, a negative length and the RedisArgument value below are
    // each refused with 0x10000, and none of them is counted.
    QCOMPARE(command.AddArgument(static_cast<const char *>(nullptr)), 0x10000);
    QCOMPARE(command.AddArgument(nullptr, 3), 0x10000);
    QCOMPARE(command.AddArgument("abc", -1), 0x10000);
    QCOMPARE(command.AddArgument(RedisArgument{9, 0, "x", 1}), 0x10000);
    QCOMPARE(command.GetArgumentCount(), 0);
}

void TestRedisAdapter::decode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("integer") << QByteArray(":12\r\n") << 0 << QByteArray("i:12");
    QTest::newRow("signed integers") << QByteArray("*3\r\n:-7\r\n:+3\r\n:-9223372036854775808\r\n")
                                     << 0 << QByteArray("[i:-7,i:3,i:-9223372036854775808]");
    // Malformed or overflowing integers still decode with result 0, as integer -1, unlike the
    // malformed bulk lengths below, which are refused with 0x300000.
    QTest::newRow("integer with junk is -1") << QByteArray(":1x\r\n") << 0 << QByteArray("i:-1");
    QTest::newRow("integer overflow is -1")
        << QByteArray(":99999999999999999999\r\n") << 0 << QByteArray("i:-1");
    QTest::newRow("empty integer is -1") << QByteArray(":\r\n") << 0 << QByteArray("i:-1");
    QTest::newRow("bulk") << QByteArray("$5\r\nhello\r\n") << 0 << QByteArray("b\"hello\"");
    QTest::newRow("bulk with CR LF inside")
        << QByteArray("$4\r\na\r\nb\r\n") << 0 << QByteArray("b\"a\r\nb\"");
    QTest::newRow("empty array") << QByteArray("*0\r\n") << 0 << QByteArray("[]");
    QTest::newRow("array") << QByteArray("*2\r\n$1\r\na\r\n:7\r\n") << 0
                           << QByteArray("[b\"a\",i:7]");
    QTest::newRow("nested") << QByteArray("*2\r\n*2\r\n:1\r\n$2\r\nA1\r\n*0\r\n") << 0
                            << QByteArray("[[i:1,b\"A1\"],[]]");
    QTest::newRow("three deep") << QByteArray("*1\r\n*1\r\n*1\r\n:5\r\n") << 0
                                << QByteArray("[[[i:5]]]");
    QTest::newRow("nulls") << QByteArray("*3\r\n$-1\r\n*-1\r\n+OK\r\n") << 0
                           << QByteArray("[n,n,s\"OK\"]");
    QTest::newRow("error reply") << QByteArray("-ERR unknown\r\n") << 0
                                 << QByteArray("e\"ERR unknown\"");
    QTest::newRow("bytes after reply not consumed")
        << QByteArray(":1\r\n:2\r\n") << 0 << QByteArray("i:1");

    QTest::newRow("unknown type byte") << QByteArray("!") << 0x300000 << QByteArray("<none>");
    QTest::newRow("unknown type inside array")
        << QByteArray("*2\r\n:1\r\n?x\r\n") << 0x300000 << QByteArray("<none>");
    // Three nested arrays decode; a fourth level is refused.
    QTest::newRow("four deep refused")
        << QByteArray("*1\r\n*1\r\n*1\r\n*1\r\n:5\r\n") << 0x300000 << QByteArray("<none>");
    QTest::newRow("negative bulk length")
        << QByteArray("$-5\r\nabc\r\n") << 0x300000 << QByteArray("<none>");
    QTest::newRow("huge bulk length")
        << QByteArray("$99999999999999999999\r\nab\r\n") << 0x300000 << QByteArray("<none>");
    QTest::newRow("bulk length past int")
        << QByteArray("$2147483648\r\nab\r\n") << 0x300000 << QByteArray("<none>");
    QTest::newRow("bulk length with junk")
        << QByteArray("$3x\r\nabc\r\n") << 0x300000 << QByteArray("<none>");
    // A count within int range is accepted and waits for more elements, while 4294967297, past
    // int, is refused.
    QTest::newRow("huge array count")
        << QByteArray("*2147483647\r\n:1\r\n") << 0x100000 << QByteArray("<none>");
    QTest::newRow("array count past int")
        << QByteArray("*4294967297\r\n:1\r\n") << 0x300000 << QByteArray("<none>");
    // A length within int range but longer than the bytes present waits for more rather than
    // failing.
    QTest::newRow("bulk longer than data")
        << QByteArray("$2147483647\r\nab\r\n") << 0x100000 << QByteArray("<none>");
    // Empty input and a line missing its LF both return 0x100000 with no reply.
    QTest::newRow("empty") << QByteArray() << 0x100000 << QByteArray("<none>");
    QTest::newRow("line without LF") << QByteArray(":12\r") << 0x100000 << QByteArray("<none>");
}

void TestRedisAdapter::decode()
{
    QFETCH(QByteArray, input);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);

    RedisAdapter adapter;
    RedisCommand command("X");
    int length = input.size();
    QCOMPARE(adapter.Decode(input.constData(), &length, &command), result);
    // Whatever the result, the consumed count must stay within the input.
    QVERIFY(length >= 0 && length <= input.size());
    QCOMPARE(dump(command.GetReply()), reply);
    if (result == 0 && input == ":1\r\n:2\r\n")
        QCOMPARE(length, 4);
}

void TestRedisAdapter::splitAtEveryPosition_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("integer") << QByteArray(":12\r\n") << QByteArray("i:12");
    QTest::newRow("bulk") << QByteArray("$5\r\nhello\r\n") << QByteArray("b\"hello\"");
    // Mixes nested arrays, a negative integer and an empty bulk string, each of which some cut
    // splits mid-token.
    QTest::newRow("translate reply")
        << QByteArray("*2\r\n*4\r\n:0\r\n$2\r\nA1\r\n:200\r\n$5\r\nwater\r\n"
                      "*2\r\n:-1\r\n$0\r\n\r\n")
        << QByteArray("[[i:0,b\"A1\",i:200,b\"water\"],[i:-1,b\"\"]]");
    QTest::newRow("nulls and status")
        << QByteArray("*3\r\n$-1\r\n+OK\r\n-ERR x\r\n") << QByteArray("[n,s\"OK\",e\"ERR x\"]");
}

void TestRedisAdapter::splitAtEveryPosition()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, reply);
    // cut runs from 0 to size inclusive, so an empty first chunk and an empty second chunk are
    // both tried; a fresh adapter each time keeps one split from affecting the next.
    for (int cut = 0; cut <= input.size(); ++cut) {
        RedisAdapter adapter;
        RedisCommand command("X");
        const int result = feed(adapter, command, {input.left(cut), input.mid(cut)});
        QVERIFY2(result == 0, qPrintable(QString("cut at %1").arg(cut)));
        QCOMPARE(dump(command.GetReply()), reply);
    }
    // And one byte at a time.
    RedisAdapter adapter;
    RedisCommand command("X");
    QList<QByteArray> bytes;
    for (char c : input)
        bytes << QByteArray(1, c);
    QCOMPARE(feed(adapter, command, bytes), 0);
    QCOMPARE(dump(command.GetReply()), reply);
}

void TestRedisAdapter::resetDropsPartialReply()
{
    RedisAdapter adapter;
    RedisCommand first("X");
    // The input stops inside a bulk string of the second element, so the adapter is left holding
    // unfinished nested state.
    QCOMPARE(feed(adapter, first, {"*2\r\n*1\r\n:1\r\n*3\r\n$3\r\nab"}), 0x100000);
    adapter.Reset();
    RedisCommand second("X");
    // After Reset a new command decodes as if nothing had been seen.
    QCOMPARE(feed(adapter, second, {":5\r\n"}), 0);
    QCOMPARE(dump(second.GetReply()), QByteArray("i:5"));

    // After a protocol error the adapter refuses until reset.
    RedisCommand third("X");
    QCOMPARE(feed(adapter, third, {"!"}), 0x300000);
    // While the error stands, even valid bytes are refused and the command gets no reply.
    QCOMPARE(feed(adapter, third, {":1\r\n"}), 0x300000);
    QVERIFY(!third.HasReply());
    adapter.Reset();
    // After Reset the same command can take its reply.
    QCOMPARE(feed(adapter, third, {":1\r\n"}), 0);
}

void TestRedisAdapter::commandWithReplyReadsNothing()
{
    RedisAdapter adapter;
    RedisCommand command("X");
    QCOMPARE(feed(adapter, command, {":1\r\n"}), 0);
    int length = 4;
    // A command that already has a reply takes none of the new bytes: 0 is returned, length is set
    // to 0 and the first reply stays.
    QCOMPARE(adapter.Decode(":2\r\n", &length, &command), 0);
    QCOMPARE(length, 0);
    QCOMPARE(dump(command.GetReply()), QByteArray("i:1"));
}

QTEST_GUILESS_MAIN(TestRedisAdapter)
#include "tst_redisadapter.moc"
