/*
 * Exercises a REST client against a local loopback HTTP server that records every request it gets.
 * A RestCommand is built with a method, an answer format and a protocol value, given parameters
 * and headers, and run by RestService::Execute, which leaves the decoded reply in the command's
 * answer list. RestAdapter::Decode is also tested alone on the same formats. RestStream holds
 * process-wide state set through static calls: trusted certificates, timeout and body limit. The
 * test authority is trusted once at start, and cleanup restores the timeout and limit so a lowered
 * value does not leak into the next test.
 */
#include "loopbackserver.h"

#include "restadapter.h"
#include "restcommand.h"
#include "restservice.h"
#include "reststream.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(LoopbackReply)

namespace {

// The answer list as "key=value" lines, in list order; a raw entry has no key.
QStringList Answers(const RestCommand &command)
{
    QStringList lines;
    // Entries are chained through next; a null name prints as nothing before the '='.
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next)
        lines << QString::fromUtf8(p->name ? p->name : "") + '=' + QString::fromUtf8(p->value);
    return lines;
}

// Splits a query or form body the way a server does: at '&', then at the first '='.
QList<QPair<QByteArray, QByteArray>> ServerDecoded(const QByteArray &encoded)
{
    // Decoding happens only after the split, so an encoded '&' or '=' cannot create an extra pair,
    // and a value holding '=' stays whole because only the first '=' splits.
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray &item : encoded.split('&')) {
        const int equals = item.indexOf('=');
        pairs.append(qMakePair(QByteArray::fromPercentEncoding(item.left(equals)),
                               QByteArray::fromPercentEncoding(item.mid(equals + 1))));
    }
    return pairs;
}

// Builds "0 1 2 ..." and cuts it to exactly size bytes; Numbers(5) runs i = 0, 1, 2 to reach "0 1
// 2 " and returns "0 1 2". The counting text changes along its length, so a chunk lost, repeated
// or reordered in transit changes the result.
QByteArray Numbers(int size)
{
    QByteArray body;
    for (int i = 0; body.size() < size; ++i)
        body += QByteArray::number(i) + ' ';
    return body.left(size);
}

} // namespace

class TestRestClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void wireForms_data();
    void wireForms();
    void valuesArriveUnchanged_data();
    void valuesArriveUnchanged();
    void decode_data();
    void decode();
    void answers_data();
    void answers();
    void https();
    void silentPeerTimesOut();
    void unknownMethodOrNoEndpoint();

private:
    // Test certificate authority and server certificate; servers built with it answer over TLS.
    TestPki m_pki;
};

void TestRestClient::initTestCase()
{
    QVERIFY2(TestPki::Make(&m_pki), qPrintable(m_pki.error));
    RestStream::AddTrustedCertificates({m_pki.ca});
}

void TestRestClient::cleanup()
{
    // Qt calls cleanup after every test function and data row, so a timeout or body limit changed
    // by one is back to its default for the next.
    RestStream::SetTimeout(RestStream::DefaultTimeoutMs);
    RestStream::SetBodyLimit(RestStream::MaxBodyBytes);
}

void TestRestClient::wireForms_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("override");

    // Parameters are added a, b, c but travel as c, b, a: in the query for GET, in the form body
    // for the POST forms.
    QTest::newRow("GET") << int(RestCommand::Get) << QByteArray("GET")
                         << QByteArray("/QX/norvane?c=3&b=2&a=1") << QByteArray() << QByteArray();
    QTest::newRow("POST") << int(RestCommand::Post) << QByteArray("POST")
                          << QByteArray("/QX/norvane") << QByteArray("c=3&b=2&a=1") << QByteArray();
    // PostDelete still goes out as POST, with DELETE carried in the X-HTTP-Method-Override header;
    // for GET and POST that header reads back empty.
    QTest::newRow("POST as DELETE")
        << int(RestCommand::PostDelete) << QByteArray("POST") << QByteArray("/QX/norvane")
        << QByteArray("c=3&b=2&a=1") << QByteArray("DELETE");
}

void TestRestClient::wireForms()
{
    QFETCH(int, method);
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, override);

    LoopbackServer server(m_pki);
    server.Enqueue(LoopbackReply::Text(200, "<r>ok</r>", "text/xml"));
    RestService service(server.Url("/QX/norvane").toUtf8(), server.Port());
    RestCommand command(method, RestCommand::Xml, 0);
    command.AddParameter("a", "1");
    command.AddParameter("b", "2");
    command.AddParameter("c", "3");
    command.AddHeader("Authorization", "Bearer xyz");
    QCOMPARE(service.Execute(&command), 0);
    QCOMPARE(Answers(command), QStringList{"r=ok"});

    QCOMPARE(server.RequestCount(), 1);
    const LoopbackRequest seen = server.Requests().at(0);
    QVERIFY(seen.tls);
    QCOMPARE(seen.method, verb);
    QCOMPARE(seen.target, target);
    QCOMPARE(seen.body, body);
    QCOMPARE(seen.Header("X-HTTP-Method-Override"), override);
    QCOMPARE(seen.Header("Authorization"), QByteArray("Bearer xyz"));
    // The form content type is checked only for methods that carry a body.
    if (method != RestCommand::Get)
        QCOMPARE(seen.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestRestClient::valuesArriveUnchanged_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("onTheWire");

    // Each row pairs a value with the encoding the server must see: '+' becomes %2B so it is not
    // read as a space, '%' becomes %25, '&' and '=' are escaped, multi-byte UTF-8 is escaped byte
    // by byte, and -, _, . and ~ pass unchanged.
    QTest::newRow("plus") << QByteArray("a+b") << QByteArray("a%2Bb");
    QTest::newRow("space") << QByteArray("a b") << QByteArray("a%20b");
    QTest::newRow("percent") << QByteArray("50%41") << QByteArray("50%2541");
    QTest::newRow("delimiters") << QByteArray("x&y=z") << QByteArray("x%26y%3Dz");
    QTest::newRow("non-ASCII") << QByteArray("\xC3\xA9") << QByteArray("%C3%A9");
    QTest::newRow("unreserved") << QByteArray("A-z_0.9~") << QByteArray("A-z_0.9~");
}

void TestRestClient::valuesArriveUnchanged()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, onTheWire);

    LoopbackServer server;
    server.SetDefaultReply(LoopbackReply::Text(200, QByteArray()));
    RestService service(server.Url("/p").toUtf8(), server.Port());
    for (int method : {int(RestCommand::Get), int(RestCommand::Post)}) {
        RestCommand command(method, RestCommand::Raw, 0);
        command.AddParameter("v", value.constData());
        // The value is also used as a key, so keys must get the same escaping as values.
        command.AddParameter(value.constData(), "k");
        QCOMPARE(service.Execute(&command), 0);
    }
    const QList<LoopbackRequest> seen = server.Requests();
    QCOMPARE(seen.size(), 2);
    // Reverse order again: the pair added second comes first, so for "a b" the wire form is
    // "a%20b=k&v=a%20b".
    const QByteArray expected = onTheWire + "=k&v=" + onTheWire;
    QCOMPARE(seen.at(0).query, expected);
    QCOMPARE(seen.at(1).body, expected);
    for (const QByteArray &form : {seen.at(0).query, seen.at(1).body}) {
        const auto pairs = ServerDecoded(form);
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs.at(0).first, value);
        QCOMPARE(pairs.at(1).second, value);
    }
}

void TestRestClient::decode_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("answers");

    // Expected answers are listed head first, and the list is built so that the last element
    // decoded heads it.
    const int xml = RestCommand::Xml;
    const int json = RestCommand::Json;
    QTest::newRow("xml single root")
        << xml << QByteArray("<token>abc</token>") << 0 << QStringList{"token=abc"};
    // Whitespace-only text between tags adds nothing. A parent's answer joins its descendants'
    // text in document order, so r gets "t1" then "d". The empty element gives no answer.
    QTest::newRow("xml nested, last element first")
        << xml
        << QByteArray("<?xml version=\"1.0\"?>\n<r>\n  <token>t1</token>\n  <data>d</data>\n"
                      "  <empty/>\n</r>\n")
        << 0 << QStringList{"data=d", "token=t1", "r=t1d"};
    // CDATA is taken literally, and both the named and the numeric entity are resolved, &#233;
    // arriving as the UTF-8 "é".
    QTest::newRow("xml CDATA and entities")
        << xml << QByteArray("<r><a><![CDATA[x<y]]></a><b>&amp;&#233;</b></r>") << 0
        << QStringList{"b=&\u00e9", "a=x<y", "r=x<y&\u00e9"};
    QTest::newRow("xml prefixed tag kept whole")
        << xml << QByteArray("<n:a xmlns:n=\"u\">v</n:a>") << 0 << QStringList{"n:a=v"};
    QTest::newRow("xml no text") << xml << QByteArray("<r><a/></r>") << 0 << QStringList{};
    // Every failing input gives 0x100000 and leaves no answers, so even the complete first of two
    // roots is not kept.
    QTest::newRow("xml two roots")
        << xml << QByteArray("<a>1</a><b>2</b>") << 0x100000 << QStringList{};
    QTest::newRow("xml unclosed") << xml << QByteArray("<a>1") << 0x100000 << QStringList{};
    QTest::newRow("xml not xml") << xml << QByteArray("token=abc") << 0x100000 << QStringList{};
    // Objects are flattened: nested key c is listed before a, and b, whose value is an object,
    // gets no answer of its own.
    QTest::newRow("json nested object") << json << QByteArray("{\"a\":\"x\",\"b\":{\"c\":\"y\"}}")
                                        << 0 << QStringList{"c=y", "a=x"};
    // Scalars become text, true as "true" and null as an empty value, listed in reverse of their
    // order in the object.
    QTest::newRow("json numbers and booleans")
        << json << QByteArray("{\"expires_in\":600,\"f\":1.5,\"ok\":true,\"n\":null}") << 0
        << QStringList{"ok=true", "n=", "f=1.5", "expires_in=600"};
    // Objects inside an array are read and the bare 7 is skipped; a top-level array gives success
    // with no answers.
    QTest::newRow("json array of objects")
        << json
        << QByteArray("{\"list\":[{\"translatedText\":\"t1\"},7,{\"translatedText\":\"t2\"}]}") << 0
        << QStringList{"translatedText=t2", "translatedText=t1"};
    QTest::newRow("json top-level array")
        << json << QByteArray("[{\"a\":\"b\"}]") << 0 << QStringList{};
    QTest::newRow("json broken") << json << QByteArray("{\"a\":") << 0x100000 << QStringList{};
    // A raw body becomes one nameless answer holding the bytes as sent, quotes included.
    QTest::newRow("raw") << int(RestCommand::Raw) << QByteArray("any \"thing\"") << 0
                         << QStringList{"=any \"thing\""};
    QTest::newRow("empty") << xml << QByteArray() << 0x100000 << QStringList{};
}

void TestRestClient::decode()
{
    QFETCH(int, format);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    QFETCH(QStringList, answers);

    RestAdapter adapter;
    RestCommand command(RestCommand::Get, format, 0);
    int length = data.size();
    QCOMPARE(adapter.Decode(data.constData(), &length, &command), result);
    QCOMPARE(Answers(command), answers);
}

void TestRestClient::answers_data()
{
    QTest::addColumn<LoopbackReply>("reply");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("answerSize");

    const int raw = RestCommand::Raw;
    const QByteArray big = Numbers(20000);
    // QTest stores a copy of the reply with each row, so the framing and truncation changed below
    // apply only to rows added after each change.
    LoopbackReply reply = LoopbackReply::Text(200, big);
    QTest::newRow("20000 bytes read whole") << reply << raw << 0 << 20000;
    // The same 20000 bytes in three framings: with Content-Length, chunked, and with neither, read
    // until the peer closes.
    reply.framing = LoopbackReply::Chunked;
    QTest::newRow("chunked") << reply << raw << 0 << 20000;
    reply.framing = LoopbackReply::NoContentLength;
    QTest::newRow("no content length") << reply << raw << 0 << 20000;
    // Content-Length is declared but the connection is cut at 5000 bytes, so the length is never
    // reached: 0x300000 and no answer.
    reply.framing = LoopbackReply::ContentLength;
    reply.truncateAt = 5000;
    QTest::newRow("cut short") << reply << raw << 0x300000 << -1;
    // 201 and 202 count as success and deliver their body; 204, 404 and 500 give 0x30000 and no
    // answer, even with a body.
    QTest::newRow("201") << LoopbackReply::Text(201, "x") << raw << 0 << 1;
    QTest::newRow("202") << LoopbackReply::Text(202, "x") << raw << 0 << 1;
    // Execute accepts an empty 200 body asked as XML with no answers, although Decode alone
    // rejects an empty XML body.
    QTest::newRow("200 empty") << LoopbackReply::Text(200, "") << int(RestCommand::Xml) << 0 << -1;
    QTest::newRow("204") << LoopbackReply::Text(204, "") << raw << 0x30000 << -1;
    QTest::newRow("404 empty") << LoopbackReply::Text(404, "") << raw << 0x30000 << -1;
    QTest::newRow("404 with body") << LoopbackReply::Text(404, "<e>no</e>") << raw << 0x30000 << -1;
    QTest::newRow("500") << LoopbackReply::Text(500, "oops") << raw << 0x30000 << -1;
    // A body that does not parse as the asked format gives 0x400000 through Execute, not the
    // decoder's own 0x100000.
    QTest::newRow("not the asked format")
        << LoopbackReply::Text(200, "<html") << int(RestCommand::Xml) << 0x400000 << -1;
    // Exactly MaxBodyBytes is accepted; one byte more fails with 0x100000.
    QTest::newRow("4 MiB is enough")
        << LoopbackReply::Text(200, QByteArray(RestStream::MaxBodyBytes, 'x')) << raw << 0
        << int(RestStream::MaxBodyBytes);
    QTest::newRow("above 4 MiB") << LoopbackReply::Text(
        200, QByteArray(RestStream::MaxBodyBytes + 1, 'x'))
                                 << raw << 0x100000 << -1;
    // Lowered to 64 KiB (see answers()): a body without length is cut once it passes the limit.
    reply = LoopbackReply::Text(200, QByteArray(200000, 'x'));
    // A fresh reply from Text, so these rows do not inherit the cut-short truncation.
    reply.framing = LoopbackReply::Chunked;
    QTest::newRow("above the limit without length") << reply << raw << 0x100000 << -1;
    reply.framing = LoopbackReply::NoContentLength;
    QTest::newRow("above the limit, no length, closed") << reply << raw << 0x100000 << -1;
}

void TestRestClient::answers()
{
    QFETCH(LoopbackReply, reply);
    QFETCH(int, format);
    QFETCH(int, result);
    QFETCH(int, answerSize);

    LoopbackServer server;
    server.Enqueue(reply);
    RestService service(server.Url("/a").toUtf8(), server.Port());
    RestCommand command(RestCommand::Get, format, 0);
    // The limit is lowered only for rows whose tag starts with "above the limit", so renaming
    // those rows would run them against the full limit; "above 4 MiB" does not match and keeps
    // MaxBodyBytes.
    const bool lowered = QByteArray(QTest::currentDataTag()).startsWith("above the limit");
    RestStream::SetBodyLimit(lowered ? 64 * 1024 : int(RestStream::MaxBodyBytes));
    QCOMPARE(service.Execute(&command), result);
    if (answerSize < 0) {
        QVERIFY(!command.Answers());
    } else {
        QVERIFY(command.Answers());
        // The value is read as a C string, so its length equals the body size only because these
        // bodies hold no zero byte.
        QCOMPARE(int(qstrlen(command.Answers()->value)), answerSize);
        // Only the 20000-byte rows have known content; the exact match catches chunks reassembled
        // out of order.
        if (answerSize == 20000)
            QCOMPARE(QByteArray(command.Answers()->value), Numbers(20000));
    }
}

void TestRestClient::https()
{
    // Trusted: every protocol value the callers use gets through.
    LoopbackServer trusted(m_pki);
    trusted.SetDefaultReply(LoopbackReply::Text(200, "<token>t</token>"));
    RestService good(trusted.Url("/QX/norvane").toUtf8(), trusted.Port());
    for (int protocol : {0, 4}) {
        RestCommand command(RestCommand::Post, RestCommand::Xml, protocol);
        command.AddParameter("pass", "digest");
        QCOMPARE(good.Execute(&command), 0);
        QCOMPARE(Answers(command), QStringList{"token=t"});
    }
    QCOMPARE(trusted.RequestCount(), 2);

    // A certificate no trusted authority signed: the handshake fails, nothing is sent.
    TestPki stranger;
    // A second authority that RestStream was never told to trust.
    QVERIFY2(TestPki::Make(&stranger, true), qPrintable(stranger.error));
    LoopbackServer untrusted(stranger);
    untrusted.SetDefaultReply(LoopbackReply::Text(200, "<token>t</token>"));
    RestService bad(untrusted.Url("/QX/norvane").toUtf8(), untrusted.Port());
    RestCommand command(RestCommand::Post, RestCommand::Xml, 0);
    command.AddParameter("pass", "digest");
    // The handshake failure gives 0x300000, the same code as a cut-short body or a timeout.
    QCOMPARE(bad.Execute(&command), 0x300000);
    QVERIFY(!command.Answers());
    QCOMPARE(untrusted.RequestCount(), 0);
    // Neither a request nor a connection is counted, so the client stopped before anything reached
    // the server.
    QCOMPARE(untrusted.ConnectionCount(), 0);
}

void TestRestClient::silentPeerTimesOut()
{
    // A short timeout keeps the test quick; the 3000 ms bound below leaves room for slow machines
    // but fails if the wait runs far past the setting.
    RestStream::SetTimeout(400);
    LoopbackServer server;
    server.SetDefaultReply(LoopbackReply::Silence());
    RestService service(server.Url("/quiet").toUtf8(), server.Port());
    RestCommand command(RestCommand::Get, RestCommand::Xml, 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(service.Execute(&command), 0x300000);
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));
    // The request was received and never answered, so the failure came from the receive side.
    QCOMPARE(server.RequestCount(), 1);
}

void TestRestClient::unknownMethodOrNoEndpoint()
{
    LoopbackServer server;
    RestService service(server.Url("/x").toUtf8(), server.Port());
    // 7 is none of the methods used elsewhere, and Execute rejects it with 0x50000 before anything
    // is sent.
    RestCommand command(7, RestCommand::Xml, 0);
    QCOMPARE(service.Execute(&command), 0x50000);
    // A stream with no endpoint: Send fails with the same 0x50000, and Receive, with nothing sent,
    // fails with 0x300000.
    RestStream stream;
    RestCommand get(RestCommand::Get, RestCommand::Xml, 0);
    QCOMPARE(stream.Send(&get), 0x50000);
    QCOMPARE(stream.Receive(&get), 0x300000);
    QCOMPARE(server.RequestCount(), 0);

    RestCommand refused(RestCommand::Get, RestCommand::Xml, 0);
    // A null name or null value is refused with 0x10000 and adds nothing, as the empty lists show.
    QCOMPARE(refused.AddParameter(nullptr, "v"), 0x10000);
    QCOMPARE(refused.AddHeader("h", nullptr), 0x10000);
    QVERIFY(!refused.Parameters() && !refused.Headers());
}

QTEST_GUILESS_MAIN(TestRestClient)
#include "tst_restclient.moc"
