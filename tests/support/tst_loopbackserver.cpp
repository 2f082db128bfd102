/*
 * Tests the loopback HTTP and HTTPS test server and the action recorder. Each network test builds
 * its own LoopbackServer, either queues replies or installs a handler, and sends requests through
 * a QNetworkAccessManager using Fetch. Fetch runs a local event loop until the reply finishes and
 * returns the error, status, body and elapsed time as an Outcome. The test then compares that
 * Outcome with what the server recorded about the request. The https test builds two TestPki sets,
 * one whose CA the client trusts and one it does not, and the last test posts actions through
 * GEventManager and reads them back from ActionRecorder.
 */
#include "actionrecorder.h"
#include "geventmanager.h"
#include "loopbackserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

// Lets QVariant::fromValue carry a pointer to a QString; the recorder test posts one as action
// data and its copier reads it back with value<QString *>().
Q_DECLARE_METATYPE(QString *)

namespace {

struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when the reply has no HTTP status, for example after a failed TLS handshake, because
    // an invalid QVariant converts to 0.
    int status = 0;
    QByteArray body;
    // Counted from just before sending to after the reply finished, so it includes any delay the
    // server adds before answering.
    qint64 elapsedMs = 0;
};

// Sends one request and waits for its end (the transfer timeout stops a silent peer).
Outcome Fetch(QNetworkAccessManager &manager, QNetworkRequest request,
              const QByteArray &method = "GET", const QByteArray &body = QByteArray())
{
    // After 1.5 s with no bytes moving, Qt aborts the reply with OperationCanceledError;
    // delayAndSilence relies on this, and the 400 ms delay stays well under it.
    request.setTransferTimeout(1500);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished when the connection is made would never emit finished to
    // this loop, so exec is skipped in that case.
    if (!reply->isFinished())
        loop.exec();
    Outcome outcome;
    outcome.error = reply->error();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reads only from an open reply; otherwise the body stays empty.
    outcome.body = reply->isOpen() ? reply->readAll() : QByteArray();
    outcome.elapsedMs = clock.elapsed();
    delete reply;
    return outcome;
}

// Starts from the default SSL configuration and adds only the test CA, so the server's certificate
// verifies against it while the other defaults stay as they are.
QNetworkRequest Trusting(const QString &url, const QSslCertificate &ca)
{
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(ca);
    request.setSslConfiguration(config);
    return request;
}

// A minimal GObject whose HandleAction does nothing; it serves as sender and target of the posted
// actions, and the recorder reports it with senderClass SenderObject.
class Sender : public GObject
{
    Q_OBJECT

public:
    void HandleAction(const Action &) override {}
};

} // namespace

class TestLoopbackServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsTheRequest();
    void framing_data();
    void framing();
    void delayAndSilence();
    void handlerAnswersAfterTheQueue();
    void https();
    void recorderKeepsOrderAndFields();
};

// The override header only travels as a header: the recorded method stays POST. The query is kept
// percent-encoded exactly as sent.
void TestLoopbackServer::recordsTheRequest()
{
    LoopbackServer server;
    QVERIFY(server.IsListening());
    server.Enqueue(LoopbackReply::Text(201, "made"));
    QNetworkAccessManager manager;
    // fromEncoded keeps %2B and %C3%A9 as written, so the recorded query can be compared byte for
    // byte.
    QNetworkRequest request{QUrl::fromEncoded(server.Url("/a/b?x=a%2Bb&y=%C3%A9").toUtf8())};
    request.setRawHeader("X-HTTP-Method-Override", "DELETE");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const Outcome outcome = Fetch(manager, request, "POST", "c=3&b=2");
    QCOMPARE(outcome.status, 201);
    QCOMPARE(outcome.body, QByteArray("made"));

    QCOMPARE(server.RequestCount(), 1);
    const LoopbackRequest seen = server.Requests().at(0);
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, QByteArray("/a/b"));
    QCOMPARE(seen.query, QByteArray("x=a%2Bb&y=%C3%A9"));
    // Looked up in lower case although it was sent in mixed case, so the test expects Header to
    // ignore case.
    QCOMPARE(seen.Header("x-http-method-override"), QByteArray("DELETE"));
    QCOMPARE(seen.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(seen.body, QByteArray("c=3&b=2"));
    QVERIFY(!seen.tls);

    // Nothing queued: the default reply is a 404 without body.
    QCOMPARE(Fetch(manager, QNetworkRequest(QUrl(server.Url("/none")))).status, 404);
    // Two requests were recorded at this point (the 201 and the 404); Clear must drop both.
    server.Clear();
    QCOMPARE(server.RequestCount(), 0);
}

void TestLoopbackServer::framing_data()
{
    // The framing is carried as an int and cast back to LoopbackReply::Framing. A truncateAt of -1
    // means the body is sent whole.
    QTest::addColumn<int>("framing");
    QTest::addColumn<int>("truncateAt");
    QTest::addColumn<bool>("whole");

    QTest::newRow("content length") << int(LoopbackReply::ContentLength) << -1 << true;
    QTest::newRow("no content length") << int(LoopbackReply::NoContentLength) << -1 << true;
    QTest::newRow("chunked") << int(LoopbackReply::Chunked) << -1 << true;
    QTest::newRow("content length cut") << int(LoopbackReply::ContentLength) << 7000 << false;
    QTest::newRow("chunked cut") << int(LoopbackReply::Chunked) << 7000 << false;
}

void TestLoopbackServer::framing()
{
    QFETCH(int, framing);
    QFETCH(int, truncateAt);
    QFETCH(bool, whole);

    QByteArray body;
    // Builds "0,1,2,…" until it reaches at least 20000 bytes, so a 7000-byte cut falls well inside
    // the body and any lost byte changes the comparison.
    for (int i = 0; body.size() < 20000; ++i)
        body += QByteArray::number(i) + ',';
    LoopbackServer server;
    LoopbackReply reply = LoopbackReply::Text(200, body);
    reply.framing = LoopbackReply::Framing(framing);
    reply.truncateAt = truncateAt;
    // A second request on the same manager shows whether the connection stayed usable. The
    // answers go by path: the client may send a request again on a fresh connection.
    server.SetHandler([reply](const LoopbackRequest &request) {
        // The reply is captured by value, so each request for /big gets the same framing and cut.
        return request.path == "/big" ? reply : LoopbackReply::Text(200, "again");
    });

    QNetworkAccessManager manager;
    const Outcome first = Fetch(manager, QNetworkRequest(QUrl(server.Url("/big"))));
    if (whole) {
        QCOMPARE(first.error, QNetworkReply::NoError);
        QCOMPARE(first.body, body);
    } else {
        // Fewer bytes than promised arrive. Qt flags a short Content-Length body as an error,
        // but may take a chunked stream closed inside a chunk as complete.
        QVERIFY(first.body.size() < truncateAt + 1);
        if (framing == LoopbackReply::ContentLength)
            QVERIFY(first.error != QNetworkReply::NoError);
    }
    // Qt may hand the next request to the connection the server is just closing, and then
    // gets nothing back; a client asks again, and so does this check.
    Outcome second = Fetch(manager, QNetworkRequest(QUrl(server.Url("/next"))));
    // One retry only: a second empty body fails the comparison below.
    if (second.body.isEmpty())
        second = Fetch(manager, QNetworkRequest(QUrl(server.Url("/next"))));
    QCOMPARE(second.body, QByteArray("again"));
    // At least two, because the retry above or a resend by Qt may add requests.
    QVERIFY(server.RequestCount() >= 2);
}

void TestLoopbackServer::delayAndSilence()
{
    LoopbackServer server;
    LoopbackReply late = LoopbackReply::Text(200, "late");
    late.delayMs = 400;
    server.Enqueue(late);
    server.Enqueue(LoopbackReply::Silence());
    QNetworkAccessManager manager;

    const Outcome delayed = Fetch(manager, QNetworkRequest(QUrl(server.Url("/late"))));
    QCOMPARE(delayed.body, QByteArray("late"));
    // 380 rather than 400 leaves room for timer slack.
    QVERIFY2(delayed.elapsedMs >= 380, QByteArray::number(delayed.elapsedMs));

    const Outcome silent = Fetch(manager, QNetworkRequest(QUrl(server.Url("/quiet"))));
    // With Silence the server never answers, so only the 1500 ms transfer timeout from Fetch ends
    // the reply; the 5000 ms bound shows it did.
    QCOMPARE(silent.error, QNetworkReply::OperationCanceledError);
    QVERIFY(silent.elapsedMs < 5000);
    // The silent request counts too: it was received even though it got no answer.
    QCOMPARE(server.RequestCount(), 2);
}

void TestLoopbackServer::handlerAnswersAfterTheQueue()
{
    LoopbackServer server;
    server.Enqueue(LoopbackReply::Text(200, "queued"));
    server.SetHandler([](const LoopbackRequest &request) {
        return LoopbackReply::Text(200, "echo " + request.path);
    });
    QNetworkAccessManager manager;
    // The queued reply is used first; the handler answers only once the queue is empty.
    QCOMPARE(Fetch(manager, QNetworkRequest(QUrl(server.Url("/one")))).body, QByteArray("queued"));
    QCOMPARE(Fetch(manager, QNetworkRequest(QUrl(server.Url("/two")))).body,
             QByteArray("echo /two"));
}

void TestLoopbackServer::https()
{
    TestPki pki;
    QVERIFY2(TestPki::Make(&pki), qPrintable(pki.error));
    TestPki stranger;
    QVERIFY2(TestPki::Make(&stranger, true), qPrintable(stranger.error));

    {
        LoopbackServer server(pki);
        server.Enqueue(LoopbackReply::Text(200, "secret"));
        QNetworkAccessManager manager;
        const Outcome trusted = Fetch(manager, Trusting(server.Url("/s"), pki.ca));
        QCOMPARE(trusted.error, QNetworkReply::NoError);
        QCOMPARE(trusted.body, QByteArray("secret"));
        QVERIFY(server.Requests().at(0).tls);
        // One connection here, counted after the successful handshake.
        QCOMPARE(server.ConnectionCount(), 1);

        // The name "localhost" is covered as well as the address.
        server.Enqueue(LoopbackReply::Text(200, "by name"));
        QString byName = server.Url("/n");
        byName.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        // Swaps the address for the name, so verification must also accept the certificate for
        // "localhost".
        QCOMPARE(Fetch(manager, Trusting(byName, pki.ca)).body, QByteArray("by name"));
    }
    {
        // Not trusted: the handshake fails and nothing reaches the peer.
        LoopbackServer server(stranger);
        server.Enqueue(LoopbackReply::Text(200, "secret"));
        QNetworkAccessManager manager;
        // POST with a body, to show that even a request carrying data reaches the server neither
        // as a request nor as a counted connection when the client rejects the certificate.
        const Outcome refused = Fetch(manager, Trusting(server.Url("/s"), pki.ca), "POST", "pw");
        QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(server.RequestCount(), 0);
        QCOMPARE(server.ConnectionCount(), 0);
    }
}

void TestLoopbackServer::recorderKeepsOrderAndFields()
{
    Sender sender;
    // Records only these two kinds, so the ActionLoginState posted below must not appear in Kinds.
    ActionRecorder recorder({ActionLogin, ActionAccountChanged});
    // The second argument is true; the test expects its entries to have onPool set.
    ActionRecorder onPool({ActionLogin}, true);
    recorder.SetCopier(ActionAccountChanged, [](const Action &action) {
        return QVariantMap{{QStringLiteral("text"), *action.data.value<QString *>()}};
    });
    // Static so that the pointer carried in the action stays valid even if the action is handled
    // after this function has returned.
    static QString text;
    text = QStringLiteral("first");
    GEventManager::Instance()->Post(
        Action(ActionAccountChanged, &sender, QVariant::fromValue(&text)));
    // Carries 7 as data and the sender again as target; At(1) is checked for both.
    GEventManager::Instance()->Post(Action(ActionLogin, &sender, 7, &sender));
    GEventManager::Instance()->Post(Action(ActionLoginState, &sender));
    QVERIFY(recorder.WaitFor(ActionLogin));
    QVERIFY(onPool.WaitFor(ActionLogin));
    // Changed only after the actions were recorded; At(0) must still read "first", which shows the
    // copier took its snapshot when the action was recorded.
    text = QStringLiteral("changed");

    QCOMPARE(recorder.Kinds(), (QList<int>{ActionAccountChanged, ActionLogin}));
    QVERIFY(recorder.InOrder({ActionAccountChanged, ActionLogin}));
    QVERIFY(!recorder.InOrder({ActionLogin, ActionAccountChanged}));
    QCOMPARE(recorder.At(0).fields.value(QStringLiteral("text")).toString(),
             QStringLiteral("first"));
    QCOMPARE(recorder.At(1).sender, &sender);
    QCOMPARE(recorder.At(1).senderClass, int(SenderObject));
    QCOMPARE(recorder.At(1).target, &sender);
    QCOMPARE(recorder.At(1).data.toInt(), 7);
    QVERIFY(onPool.At(0).onPool);
}

// No widgets are needed, only an event loop for the sockets and the actions.
QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
