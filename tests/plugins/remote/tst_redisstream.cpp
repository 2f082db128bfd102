/*
 * Runs RedisStream against a real redis-server started by RedisServer, and against
 * ScriptedRespServer, which answers with fixed byte segments. exchange adds text arguments, sends,
 * and receives only when the send returned 0, so a failed send is returned without a receive. The
 * tests cover hash and Lua replies with nested arrays and nulls, replies far larger than the
 * receive buffer, error replies, surplus bytes being dropped, failed and reopened connections, and
 * host name lookup through a replaceable resolver whose time counts against the connection.
 */
#include "redisserver.h"

#include "rediscommand.h"
#include "redisreply.h"
#include "redisstream.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Sends a command built from texts and receives its reply.
int exchange(RedisStream &stream, RedisCommand &command, const QList<QByteArray> &args)
{
    for (const QByteArray &a : args)
        command.AddArgument(a.constData(), a.size());
    const int sent = stream.Send(&command);
    return sent ? sent : stream.Receive(&command);
}

} // namespace

class TestRedisStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void discoveryAgainstRealHash();
    void nestedRepliesWithNulls();
    void replyLargerThanBuffer();
    void elementLargerThanBuffer();
    void unknownCommandIsAnError();
    void scriptedSegmentsAndTrailingBytes();
    void connectionFailures();
    void hostNames_data();
    void hostNames();

private:
    RedisServer m_redis;
    Endpoint endpoint() const { return Endpoint{"127.0.0.1", m_redis.port}; }
};

void TestRedisStream::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_redis.start(), "redis-server did not start");
}

void TestRedisStream::discoveryAgainstRealHash()
{
    // The constructor connects at once, as IsConnected shows.
    RedisStream stream("127.0.0.1", m_redis.port);
    QVERIFY(stream.IsConnected());
    RedisCommand hset("HSET");
    QCOMPARE(exchange(stream, hset, {"TRANSLATOR", "HieroGlyph", "English"}), 0);
    QVERIFY(hset.GetReply() && hset.GetReply()->isInteger());

    RedisCommand hgetall("hgetall");
    QCOMPARE(hgetall.AddArgument("TRANSLATOR"), 0);
    QCOMPARE(stream.Send(&hgetall), 0);
    QCOMPARE(stream.Receive(&hgetall), 0);
    const RedisReply *r = hgetall.GetReply();
    QVERIFY(r && r->isArray());
    // hgetall answers with a flat array alternating field and value, here a single pair.
    QCOMPARE(r->count, 2);
    QCOMPARE(QByteArray(r->element(0)->text), QByteArray("HieroGlyph"));
    QCOMPARE(QByteArray(r->element(1)->text), QByteArray("English"));
}

void TestRedisStream::nestedRepliesWithNulls()
{
    RedisStream stream;
    const Endpoint e = endpoint();
    QCOMPARE(stream.Open(&e), 0);
    RedisCommand eval("EVAL");
    QCOMPARE(
        exchange(stream, eval, {"return {{0,'A1',1,'G17',200,'owl water'},{false,7},{}}", "0"}), 0);
    const RedisReply *r = eval.GetReply();
    QVERIFY(r && r->isArray());
    QCOMPARE(r->count, 3);
    const RedisReply *word = r->element(0);
    QCOMPARE(word->count, 6);
    QCOMPARE(word->element(0)->integer, 0LL);
    QCOMPARE(QByteArray(word->element(3)->text), QByteArray("G17"));
    QCOMPARE(QByteArray(word->element(5)->text), QByteArray("owl water"));
    QCOMPARE(r->element(1)->element(0)->type, int(RedisReply::Null));
    QCOMPARE(r->element(1)->element(1)->integer, 7LL);
    QCOMPARE(r->element(2)->type, int(RedisReply::Array));
    QCOMPARE(r->element(2)->count, 0);
}

void TestRedisStream::replyLargerThanBuffer()
{
    // About 100 KB: several times the receive buffer, arriving in many segments; the bytes
    // the socket already holds must not be mistaken for silence.
    RedisStream stream;
    const Endpoint e = endpoint();
    QCOMPARE(stream.Open(&e), 0);
    RedisCommand eval("EVAL");
    QElapsedTimer timer;
    timer.start();
    // 4000 two-element arrays, each an integer and 12 x characters.
    QCOMPARE(
        exchange(stream, eval,
                 {"local t={} for i=1,4000 do t[i]={i, string.rep('x', 12)} end return t", "0"}),
        0);
    // The limit catches a receive that waits for a timeout instead of reading bytes that have
    // already arrived.
    QVERIFY(timer.elapsed() < 900);
    const RedisReply *r = eval.GetReply();
    QVERIFY(r && r->isArray());
    QCOMPARE(r->count, 4000);
    // The declared count and the stored elements must agree.
    QCOMPARE(int(r->elements.size()), 4000);
    QCOMPARE(r->element(3999)->element(0)->integer, 4000LL);
    QCOMPARE(QByteArray(r->element(3999)->element(1)->text), QByteArray(12, 'x'));

    // The stream stays usable for the next exchange.
    RedisCommand ping("PING");
    QCOMPARE(exchange(stream, ping, {}), 0);
    QCOMPARE(QByteArray(ping.GetReply()->text), QByteArray("PONG"));
}

void TestRedisStream::elementLargerThanBuffer()
{
    RedisStream stream("127.0.0.1", m_redis.port);
    RedisCommand eval("EVAL");
    const int result = exchange(stream, eval, {"return string.rep('y', 20000)", "0"});
    // 20000 bytes in one element; either result is accepted, but no reply may be left on the
    // command.
    QVERIFY2(result == 0 || result == 0x400000, qPrintable(QString::number(result, 16)));
    QVERIFY(!eval.HasReply());
}

void TestRedisStream::unknownCommandIsAnError()
{
    RedisStream stream("127.0.0.1", m_redis.port);
    RedisCommand bogus("NOSUCHCOMMAND");
    // An error reply still makes a successful exchange: result 0, with an Error reply whose text
    // begins with ERR.
    QCOMPARE(exchange(stream, bogus, {"x"}), 0);
    QVERIFY(bogus.GetReply());
    QCOMPARE(bogus.GetReply()->type, int(RedisReply::Error));
    QVERIFY(QByteArray(bogus.GetReply()->text).startsWith("ERR"));
}

void TestRedisStream::scriptedSegmentsAndTrailingBytes()
{
    ScriptedRespServer server;
    // Each entry pairs segments sent in turn with a flag; the first reply is split inside the bulk
    // string and inside the integer 42.
    server.script = {{{"*2\r\n$5\r\nhel", "lo\r\n:4", "2\r\n"}, false},
                     {{":1\r\n:2\r\n"}, false},
                     {{"!oops\r\n"}, true}};
    QVERIFY(server.listen());
    RedisStream stream;
    const Endpoint e{"127.0.0.1", server.port};
    QCOMPARE(stream.Open(&e), 0);

    RedisCommand first("GET");
    QCOMPARE(exchange(stream, first, {"k"}), 0);
    QCOMPARE(first.GetReply()->count, 2);
    QCOMPARE(QByteArray(first.GetReply()->element(0)->text), QByteArray("hello"));
    QCOMPARE(first.GetReply()->element(1)->integer, 42LL);

    // The second reply came with the first: it is dropped, not kept for the next receive.
    RedisCommand second("GET");
    QCOMPARE(exchange(stream, second, {"k"}), 0);
    QCOMPARE(second.GetReply()->integer, 1LL);
    RedisCommand none("GET");
    // Receive with nothing pending gives 0x400000, showing that the :2 reply was not kept.
    QCOMPARE(stream.Receive(&none), 0x400000);

    RedisCommand bad("GET");
    // An unknown type byte makes the exchange fail with 0x300000 and leaves no reply.
    QCOMPARE(exchange(stream, bad, {"k"}), 0x300000);
    QVERIFY(!bad.HasReply());
    server.wait();
    // The first recorded request must be exactly GET k, encoded as an array of bulk strings.
    QCOMPARE(server.requests().value(0), QByteArray("*2\r\n$3\r\nGET\r\n$1\r\nk\r\n"));
}

void TestRedisStream::connectionFailures()
{
    const quint16 closed = freeLoopbackPort();
    const Endpoint nowhere{"127.0.0.1", closed};
    RedisStream stream;
    // A failed Open leaves the stream disconnected; Send then fails with the same code and Receive
    // gives 0x400000.
    QCOMPARE(stream.Open(&nowhere), 0x50000);
    QVERIFY(!stream.IsConnected());
    RedisCommand ping("PING");
    QCOMPARE(stream.Send(&ping), 0x50000);
    QCOMPARE(stream.Receive(&ping), 0x400000);

    // Never opened: nothing to connect to.
    RedisStream fresh;
    QCOMPARE(fresh.Send(&ping), 0x50000);

    // A closed stream reconnects when written.
    RedisStream live("127.0.0.1", m_redis.port);
    QCOMPARE(live.Close(), 0);
    RedisCommand again("PING");
    QCOMPARE(exchange(live, again, {}), 0);
    QCOMPARE(QByteArray(again.GetReply()->text), QByteArray("PONG"));
}

void TestRedisStream::hostNames_data()
{
    // A host name's addresses are tried in order until one takes the connection.
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QStringList>("addresses"); // the lookup's answer; "system": the resolver's
    QTest::addColumn<bool>("connects");
    QTest::newRow("one address") << QByteArray("translator.test") << QStringList{"127.0.0.1"}
                                 << true;
    QTest::newRow("first address refuses")
        << QByteArray("translator.test") << QStringList{"127.0.0.2", "127.0.0.1"} << true;
    QTest::newRow("no address") << QByteArray("translator.test") << QStringList() << false;
    QTest::newRow("system resolver") << QByteArray("localhost") << QStringList{"system"} << true;
    // The lookup counts into the connection's time: a resolver that never answers does not
    // hold the caller past it.
    QTest::newRow("lookup never ends")
        << QByteArray("translator.test") << QStringList{"hang"} << false;
}

void TestRedisStream::hostNames()
{
    QFETCH(QByteArray, host);
    QFETCH(QStringList, addresses);
    QFETCH(bool, connects);
    struct Held
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool answered = false;
    };
    // Held is shared with the hanging lookup, so it stays alive if that lookup is still running
    // after this function returns.
    const auto held = std::make_shared<Held>();
    if (addresses == QStringList{"hang"}) {
        RedisStream::SetHostLookup([held](const QByteArray &) {
            std::unique_lock<std::mutex> lock(held->mutex);
            // Waits up to 20 s for release; Open must give up well before that, so answered is
            // still false when checked below.
            held->changed.wait_for(lock, std::chrono::seconds(20), [&] { return held->released; });
            held->answered = true;
            return QList<QHostAddress>{QHostAddress::LocalHost};
        });
    } else if (addresses != QStringList{"system"}) {
        // The stub answers only for translator.test with the row's addresses, in order; any other
        // name gets an empty list.
        RedisStream::SetHostLookup([addresses](const QByteArray &name) {
            QList<QHostAddress> found;
            for (const QString &address : addresses)
                found << QHostAddress(address);
            return name == "translator.test" ? found : QList<QHostAddress>();
        });
    }
    const Endpoint e{host.constData(), m_redis.port};
    RedisStream stream;
    const int opened = stream.Open(&e);
    // Reset right after Open, so later rows and tests use the system resolver.
    RedisStream::SetHostLookup(nullptr);
    {
        // Released only now: the stream gave up while the lookup still ran.
        std::lock_guard<std::mutex> lock(held->mutex);
        QVERIFY(!held->answered);
        held->released = true;
    }
    // Notifying after released is set lets the hanging lookup return.
    held->changed.notify_all();
    QCOMPARE(opened, connects ? 0 : 0x50000);
    QCOMPARE(stream.IsConnected(), connects);
    // A stream opened through a host name must carry a real exchange, not just report being
    // connected.
    if (connects) {
        RedisCommand ping("PING");
        QCOMPARE(exchange(stream, ping, {}), 0);
        QCOMPARE(QByteArray(ping.GetReply()->text), QByteArray("PONG"));
    }
}

QTEST_GUILESS_MAIN(TestRedisStream)
#include "tst_redisstream.moc"
