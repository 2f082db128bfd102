/*
 * Tests GlyphLogin against a LoopbackServer over HTTPS, whose requests are normally answered by an
 * AccountPeer handler and, when a LoopbackReply is queued with Enqueue, by that reply instead.
 * initTestCase builds a test PKI once and trusts its CA with a 2000 ms timeout for every
 * RestStream. init rebuilds the peer, server, token and login before each test so tokens and
 * request counts start fresh, and cleanup drops the login before the server. Tests read the shared
 * LoginToken through Token() and check what the server saw through its recorded requests.
 */
#include "accountpeer.h"
#include "loopbackserver.h"

#include "glyphlogin.h"
#include "logintoken.h"
#include "reststream.h"

#include <QTcpServer>
#include <QtTest>

#include <cerrno>
#include <cstdint>
#include <memory>

// Lets LoopbackReply serve as a QTest data column in failedLogins_data.
Q_DECLARE_METATYPE(LoopbackReply)

class TestGlyphLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loginSendsTheDigest();
    void failedLogins_data();
    void failedLogins();
    void loginWithoutAnswer_data();
    void loginWithoutAnswer();
    void logout_data();
    void logout();
    void getData_data();
    void getData();
    void smallKeyPointersAreNeverRead();

private:
    QByteArray Token() const
    {
        QByteArray token;
        m_token.Copy(&token);
        return token;
    }

    TestPki m_pki;
    std::unique_ptr<LoopbackServer> m_server;
    AccountPeer m_peer;
    LoginToken m_token;
    std::unique_ptr<GlyphLogin> m_login;
};

void TestGlyphLogin::initTestCase()
{
    QVERIFY2(TestPki::Make(&m_pki), qPrintable(m_pki.error));
    RestStream::AddTrustedCertificates({m_pki.ca});
    RestStream::SetTimeout(2000);
}

void TestGlyphLogin::init()
{
    m_peer = AccountPeer();
    m_server.reset(new LoopbackServer(m_pki));
    m_server->SetHandler(m_peer.Handler());
    m_token.Clear();
    m_login.reset(
        new GlyphLogin(m_server->Url("/QX/norvane").toUtf8(), m_server->Port(), &m_token));
}

void TestGlyphLogin::cleanup()
{
    // The login is destroyed before the server it was built to reach.
    m_login.reset();
    m_server.reset();
}

void TestGlyphLogin::loginSendsTheDigest()
{
    QCOMPARE(QByteArray(m_login->GetName()), QByteArray("TarvelloAccount"));
    const QByteArray digest = AccountPeer::Digest("secret");
    QCOMPARE(m_login->Login("alice", digest.constData()), 0);
    QCOMPARE(Token(), QByteArray("tok-1"));
    // The same user again: the second answer's token is kept.
    QCOMPARE(m_login->Login("alice", digest.constData()), 0);
    QCOMPARE(Token(), QByteArray("tok-2"));

    const LoopbackRequest seen = m_server->Requests().at(0);
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, QByteArray("/QX/norvane"));
    QCOMPARE(seen.body, "pass=" + digest + "&user=alice");
    QVERIFY(!seen.body.contains("secret"));
    QVERIFY(!seen.HasHeader("X-HTTP-Method-Override"));
}

void TestGlyphLogin::failedLogins_data()
{
    QTest::addColumn<LoopbackReply>("reply");

    QTest::newRow("refused") << LoopbackReply::Text(403, "<error>refused</error>");
    QTest::newRow("answer without token") << LoopbackReply::Text(200, "<login>welcome</login>");
    QTest::newRow("not XML") << LoopbackReply::Text(200, "token=abc");
    QTest::newRow("empty answer") << LoopbackReply::Text(200, "");
    QTest::newRow("connection cut") << [] {
        LoopbackReply cut = LoopbackReply::Text(200, "<token>abc</token>");
        cut.truncateAt = 5;
        return cut;
    }();
}

void TestGlyphLogin::failedLogins()
{
    QFETCH(LoopbackReply, reply);

    // A good login first, so the test can see the failure clear an existing token.
    QCOMPARE(m_login->Login("alice", AccountPeer::Digest("secret").constData()), 0);
    QVERIFY(m_token.IsSet());
    m_server->Enqueue(reply);
    // A failed login leaves nobody logged in: the old user's token is gone too.
    QCOMPARE(m_login->Login("bob", "0123"), 0xc000000);
    QVERIFY(!m_token.IsSet());
    QCOMPARE(m_server->RequestCount(), 2);
}

void TestGlyphLogin::loginWithoutAnswer_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("reason"); // what the reason says; empty: the service answered

    QTest::newRow("connection refused") << "closed port" << "refused";
    QTest::newRow("certificate not trusted") << "untrusted" << "SSL";
    QTest::newRow("silent server") << "silent" << qt_error_string(ETIMEDOUT);
    QTest::newRow("wrong password") << "wrong password" << QString();
    QTest::newRow("server error") << "500" << QString();
}

// A login that got no answer from the service fails as a refused one does, but the service
// tells why, in the system's words; a service that answered tells nothing.
void TestGlyphLogin::loginWithoutAnswer()
{
    QFETCH(QString, peer);
    QFETCH(QString, reason);

    QByteArray digest = AccountPeer::Digest("secret");
    QString url = m_server->Url("/QX/norvane");
    std::unique_ptr<LoopbackServer> untrusted;
    TestPki selfSigned;
    if (peer == "closed port") {
        // The probe closes when this block ends, so by the time the login connects nothing listens
        // on that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QStringLiteral("https://127.0.0.1:%1/QX/norvane").arg(probe.serverPort());
    } else if (peer == "untrusted") {
        // This PKI's CA was never passed to AddTrustedCertificates, so the handshake fails.
        QVERIFY2(TestPki::Make(&selfSigned, true), qPrintable(selfSigned.error));
        untrusted.reset(new LoopbackServer(selfSigned));
        url = untrusted->Url("/QX/norvane");
    } else if (peer == "silent") {
        m_server->Enqueue(LoopbackReply::Silence());
    } else if (peer == "wrong password") {
        digest = AccountPeer::Digest("guess");
    } else {
        m_server->Enqueue(LoopbackReply::Text(500, "<error>down</error>"));
    }
    GlyphLogin login(url.toUtf8(), 443, &m_token);
    QCOMPARE(login.Login("alice", digest.constData()), 0xc000000);

    void *out = nullptr;
    int length = 0;
    const int result = login.GetData(Norvane::NorvaneAccount::NoAnswerKey, &out, &length);
    // qMax keeps a negative length from reaching fromUtf8; the buffer from GetData is freed with
    // delete[].
    const QString said = QString::fromUtf8(static_cast<const char *>(out), qMax(0, length));
    delete[] static_cast<char *>(out);
    if (reason.isEmpty()) {
        QCOMPARE(result, 0x30000);
        QVERIFY(said.isEmpty());
    } else {
        QCOMPARE(result, 0);
        QVERIFY2(said.contains(reason, Qt::CaseInsensitive), qPrintable(said));
    }
    if (peer == "silent") {
        // The service answers the next login: the reason is forgotten.
        QCOMPARE(login.Login("alice", digest.constData()), 0);
        QCOMPARE(login.GetData(Norvane::NorvaneAccount::NoAnswerKey, &out, &length), 0x30000);
    }
}

void TestGlyphLogin::logout_data()
{
    QTest::addColumn<bool>("peerAnswers");
    QTest::addColumn<int>("result");

    QTest::newRow("accepted") << true << 0;
    QTest::newRow("refused") << false << 0x30000;
}

void TestGlyphLogin::logout()
{
    QFETCH(bool, peerAnswers);
    QFETCH(int, result);

    // Without a login, Logout gives 0x50000 and sends nothing.
    QCOMPARE(m_login->Logout(), 0x50000);
    QCOMPARE(m_server->RequestCount(), 0);
    QCOMPARE(m_login->Login("alice", AccountPeer::Digest("secret").constData()), 0);
    if (!peerAnswers)
        m_server->Enqueue(LoopbackReply::Text(500, "<error>down</error>"));
    QCOMPARE(m_login->Logout(), result);
    // The token is cleared even when the server fails the logout.
    QVERIFY(!m_token.IsSet());
    const LoopbackRequest seen = m_server->Requests().last();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.Header("X-HTTP-Method-Override"), QByteArray("DELETE"));
    QCOMPARE(seen.body, QByteArray("token=tok-1"));
    // When the queued 500 answers the logout, the peer never sees it and still counts the session.
    QCOMPARE(m_peer.LoggedIn(), peerAnswers ? 0 : 1);
}

void TestGlyphLogin::getData_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("requests");

    QTest::newRow("token, no request")
        << QByteArray("token") << true << 0 << QByteArray("tok-1") << 1;
    QTest::newRow("a key from the server")
        << QByteArray("name") << true << 0 << QByteArray("value of name") << 2;
    QTest::newRow("logged out") << QByteArray("name") << false << 0x50000 << QByteArray() << 0;
}

void TestGlyphLogin::getData()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, loggedIn);
    QFETCH(int, result);
    QFETCH(QByteArray, data);
    QFETCH(int, requests);

    if (loggedIn)
        QCOMPARE(m_login->Login("alice", AccountPeer::Digest("secret").constData()), 0);
    // Non-null and negative starting values show that GetData overwrites both in every row.
    void *out = reinterpret_cast<void *>(1);
    int length = -1;
    QCOMPARE(m_login->GetData(key.constData(), &out, &length), result);
    QCOMPARE(QByteArray(static_cast<const char *>(out)), data);
    QCOMPARE(length, data.size());
    delete[] static_cast<char *>(out);
    // Reading "token" is served from the stored token, so only the login reached the server.
    QCOMPARE(m_server->RequestCount(), requests);
    if (requests == 2) {
        const LoopbackRequest seen = m_server->Requests().last();
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.query, "data=" + key + "&token=tok-1");
    }
}

void TestGlyphLogin::smallKeyPointersAreNeverRead()
{
    QCOMPARE(m_login->Login("alice", AccountPeer::Digest("secret").constData()), 0);
    void *out = nullptr;
    int length = 0;
    // Key pointers of 0, 0xFF01 and 0xFFFF are rejected with 0x10000 without a crash, and out
    // stays null.
    for (std::uintptr_t key : {std::uintptr_t(0), std::uintptr_t(0xFF01), std::uintptr_t(0xFFFF)})
        QCOMPARE(m_login->GetData(reinterpret_cast<const char *>(key), &out, &length), 0x10000);
    QVERIFY(!out);
    QCOMPARE(m_login->Login(reinterpret_cast<const char *>(0xFF02), "x"), 0x10000);
    // The rejected calls sent nothing; only the first login reached the server.
    QCOMPARE(m_server->RequestCount(), 1);
}

QTEST_GUILESS_MAIN(TestGlyphLogin)
#include "tst_glyphlogin.moc"
