/*
 * Tests the remote translator plug-in against a real redis-server started once in initTestCase,
 * and against scripted or deliberately stalling peers. Helpers in the anonymous namespace build
 * those peers: a server that reads the discovery request and then holds it, a loopback port that
 * never accepts, a probe of the kernel's TCP table for half-open connections, and a host lookup
 * that blocks until released. Tests drive the plug-in through its C entry points and GlyphLoader,
 * and poll with QTRY macros because the remote translator is registered some time after the call
 * that starts it. cleanup runs after every test function and data row and puts back the global
 * settings and environment variables that tests change.
 */
#include "fakemodel.h"
#include "redisserver.h"

#include "glyphloader.h"
#include "glyphtranslator.h"
#include "logintoken.h"
#include "rediscommand.h"
#include "redisstream.h"
#include "remoteendpoints.h"
#include "remoteplugin.h"
#include "translatorservice.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

GlyphTranslator *translatorWith(FakeManager *manager, const LoginToken *token,
                                std::vector<TranslatorService::LanguagePair> pairs, int port = 1)
{
    return new GlyphTranslator(manager, token,
                               new TranslatorService(manager, "127.0.0.1", port, "TRANSLATE",
                                                     "LOOKUPWORD", std::move(pairs)));
}

// A translation server that takes the discovery request and then holds it: silent, or
// sending a reply a byte at a time that never ends, so that every wait of the client sees
// data. It stops when the client goes, or after a guard, and tells which came first.
class HoldingPeer
{
public:
    // Silent reads the request and then sends nothing; Trickle sends a reply header and then one
    // byte per pass of the hold loop.
    enum Mode { Silent, Trickle };
    // Bounds each blocking wait and the whole hold, so that a client which never reacts still lets
    // the thread end and report guardExpired.
    enum { GuardMs = 20000 };

    explicit HoldingPeer(Mode mode)
        : m_mode(mode)
    {
    }
    // Setting m_stop ends the hold loop at its next check, within about one 100 ms read wait; a
    // thread still blocked accepting or reading the request can hold the join for up to GuardMs.
    ~HoldingPeer()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

    // Starts the worker and spins until run has tried to listen; m_ready is set even when
    // listening fails, so this never hangs, and a port of 0 reports the failure.
    bool listen()
    {
        m_thread = std::thread([this] { run(); });
        while (!m_ready.load())
            std::this_thread::yield();
        return port != 0;
    }

    // Written once by run before m_ready is set, so it is final when listen returns.
    std::atomic<quint16> port{0};
    // Set only after the whole discovery request has been read; the test waits on it before
    // destroying the plug-in.
    std::atomic<bool> requestSeen{false};
    // clientLeft and guardExpired tell which ended the hold: the client closing, or the guard.
    std::atomic<bool> clientLeft{false};
    std::atomic<bool> guardExpired{false};

private:
    void run()
    {
        // Created on the worker thread, so the server and its socket are used only there, with
        // blocking waits and no event loop.
        QTcpServer server;
        // Port 0 lets the system pick a free loopback port.
        if (server.listen(QHostAddress::LocalHost, 0))
            port.store(server.serverPort());
        m_ready.store(true);
        if (port.load() == 0)
            return;
        // Only one connection is accepted; a second client would never be served.
        if (!server.waitForNewConnection(GuardMs)) {
            guardExpired.store(true);
            return;
        }
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray request;
        // The request may arrive in several pieces, so bytes are appended until the buffer ends
        // with the expected final argument.
        while (!request.endsWith("TRANSLATOR\r\n")) {
            if (!socket->waitForReadyRead(GuardMs)) {
                guardExpired.store(true);
                return;
            }
            request += socket->readAll();
        }
        requestSeen.store(true);
        // Announces an array of two with a first bulk string of 16000 bytes; at one byte per
        // roughly 100 ms pass that would take about 1600 s, far past the guard, so the reply never
        // completes while each client read still sees data.
        if (m_mode == Trickle)
            socket->write("*2\r\n$16000\r\n");
        QElapsedTimer held;
        held.start();
        while (!m_stop.load()) {
            if (m_mode == Trickle) {
                socket->write("a", 1);
                socket->waitForBytesWritten(1000);
            }
            socket->waitForReadyRead(100); // also paces the bytes, well within a read's wait
            // A client that closed or aborted shows here as a state other than connected after the
            // wait.
            if (socket->state() != QAbstractSocket::ConnectedState) {
                clientLeft.store(true);
                return;
            }
            // Separate from the per-wait guards: a Trickle client that keeps reading would
            // otherwise be held for ever.
            if (held.elapsed() > GuardMs) {
                guardExpired.store(true);
                return;
            }
        }
    }

    const Mode m_mode;
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
};

// A loopback port whose listening queue is full: a connection to it is never accepted (its
// first packet is dropped, so it stays half-open until the client gives up).
class FullBacklog
{
public:
    ~FullBacklog()
    {
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // Binds a listener with backlog 0 on a free loopback port, reads the chosen port back, then
    // fills the queue with a connection that is never accepted. On any failure it returns false,
    // and the destructor closes whatever descriptors were opened.
    bool start()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Each call returns non-zero on failure, so the chain stops at the first one that fails;
        // getsockname replaces the port 0 in address with the one actually bound.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length)
            || ::listen(m_listener, 0)
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length))
            return false;
        // Kept in host order, ready for the environment variable; address keeps network order for
        // the connect below.
        port = ntohs(address.sin_port);
        // One connection that is never accepted fills a queue of length 0.
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return m_filler >= 0
               && ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length) == 0;
    }

    // Zero until start has bound the listener.
    quint16 port = 0;

private:
    int m_listener = -1;
    int m_filler = -1;
};

// True while a connection from this machine to the loopback port waits for its answer.
bool ConnectionPendingTo(quint16 port)
{
    // Reads the kernel's IPv4 TCP table; if it cannot be read, no pending connection is reported.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The table writes the remote endpoint as hex address, colon, and four upper-case hex digits
    // of port, so port 8080 gives ":1F90".
    const QByteArray remote = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // After simplified, field 2 is the remote address and field 3 the state; the header line
        // never matches because its field 2 does not end with a port.
        if (fields.size() > 3 && fields[2].endsWith(remote) && fields[3] == "02") // SYN sent
            return true;
    }
    return false;
}

// A host lookup that answers (with no address) only when released, or after a guard.
class HeldLookup
{
public:
    enum { GuardMs = 20000 };

    // Counts the call, blocks the calling thread until release or GuardMs, counts the answer and
    // returns an empty list, so the lookup never yields an address.
    QList<QHostAddress> operator()()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_asked;
        // The predicate covers spurious wake-ups and a release that came before this wait began;
        // after release, later calls return at once.
        m_changed.wait_for(lock, std::chrono::milliseconds(GuardMs), [this] { return m_released; });
        ++m_answered;
        return {};
    }
    int asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    int answered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answered;
    }
    // The flag is changed under the mutex before notifying, so no waiter can check it and then
    // miss the wake-up.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_asked = 0;
    int m_answered = 0;
    bool m_released = false;
};

// Where a discovery is kept waiting when the plug-in is destroyed.
enum Hold { AcceptsSilent, AnswersEndlessly, NeverAccepts, LookupHangs };

} // namespace

class TestRemotePlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void entryPointsRefuseNoManager();
    void translatorFoundOneSecondAfterStart();
    void unreachableServer();
    void slowServerNeverHoldsTheCaller();
    void destroyDuringDiscovery_data();
    void destroyDuringDiscovery();
    void failedDiscoveryIsRetried_data();
    void failedDiscoveryIsRetried();
    void discoveryRetriedUntilLanguages_data();
    void discoveryRetriedUntilLanguages();
    void serverAddressFromEnvironment();
    void accountAddressFromEnvironment_data();
    void accountAddressFromEnvironment();
    void checkLanguage_data();
    void checkLanguage();
    void tokenAtTheMomentOfTheCall();
    void tokenReplacedWhileCopied();

private:
    // Started once for the whole run; its port is what the translator port variable is set back to
    // before each test.
    RedisServer m_redis;
};

void TestRemotePlugin::initTestCase()
{
    // Sends Qt's standard locations to test directories, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_redis.start(), "redis-server did not start");
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(m_redis.port));
}

// Qt calls this after each test function and each data row, including failed ones, so the next
// test starts from the same state.
void TestRemotePlugin::cleanup()
{
    FakeManager manager;
    Remote_GlyphPluginDestroy(&manager);
    // Restores the retry delays that discoveryRetriedUntilLanguages shortens or stretches to an
    // hour.
    GlyphTranslator::SetRetryDelays(std::chrono::seconds(1), std::chrono::seconds(60));
    // Drops the held lookup installed by the LookupHangs row of destroyDuringDiscovery.
    RedisStream::SetHostLookup(nullptr);
    // Puts back the stream's own timeouts after destroyDuringDiscovery stretched all three.
    RedisStream::SetTimeouts(std::chrono::milliseconds(RedisStream::ConnectTimeout),
                             std::chrono::milliseconds(RedisStream::WriteTimeout),
                             std::chrono::milliseconds(RedisStream::ReadTimeout));
    // Several tests point the port at other servers or unset both variables.
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(m_redis.port));
}

void TestRemotePlugin::entryPointsRefuseNoManager()
{
    // Each entry point checks its manager: entry and init refuse null with 0x50000, destroy
    // returns 0, and no translator is left.
    QCOMPARE(Remote_GlyphPluginEntry(nullptr), 0x50000);
    QCOMPARE(Remote_GlyphPluginInit(nullptr), 0x50000);
    QCOMPARE(Remote_GlyphPluginDestroy(nullptr), 0);
    QVERIFY(!RemotePlugin::Translator());
}

void TestRemotePlugin::translatorFoundOneSecondAfterStart()
{
    // Seeds the server's TRANSLATOR hash with one pair, which discovery later turns into source
    // and target languages.
    redisCommand(m_redis.port, {"HSET", "TRANSLATOR", "HieroGlyph", "English"});
    FakeManager manager;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Remote_GlyphPluginEntry(&manager), 0);
    QCOMPARE(Remote_GlyphPluginInit(&manager), 0);
    QCOMPARE(manager.infos.size(), 1);
    QCOMPARE(QByteArray(manager.infos[0]->name), QByteArray("Remote Translator"));
    QCOMPARE(QByteArray(manager.infos[0]->version), QByteArray("2.0.0"));
    QVERIFY(QByteArray(manager.infos[0]->author).startsWith("Vostrand LLC <"));
    // The online translators come with the init function, Microsoft's first.
    QCOMPARE(manager.translators.size(), 2);
    QCOMPARE(QByteArray(manager.translators[0]->GetName()), QByteArray("Bing Translator"));
    QCOMPARE(QByteArray(manager.translators[1]->GetName()), QByteArray("Google Translate"));

    // The remote translator arrives later, polled for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(manager.translators.size(), 3, 20000);
    // 950 rather than 1000 ms leaves room for timer granularity.
    QVERIFY(timer.elapsed() >= 950);
    Norvane::Translator *remote = manager.translators[2];
    QCOMPARE(QByteArray(remote->GetName()), QByteArray("RemoteTranslator"));
    QCOMPARE(remote, static_cast<Norvane::Translator *>(RemotePlugin::Translator()));
    // Registration asked for the languages, which the manager created.
    QVERIFY(manager.find("HieroGlyph"));
    QVERIFY(manager.find("English"));
    int count = -1;
    const char **targets = remote->GetTargetLanguages(&count);
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(targets[0]), QByteArray("English"));
    // The array from GetTargetLanguages belongs to the caller and is freed with delete[].
    delete[] targets;

    // Translating: the locator's service talks to the same server.
    Norvane::GlyphWord **words = nullptr;
    // Null arguments are refused with 0x50000; LookupWords gives 0x10000 because no login token
    // was set.
    QCOMPARE(remote->TranslateWord(nullptr, nullptr, 0), 0x50000);
    QCOMPARE(remote->TranslateTranslation(nullptr, nullptr, 0), 0x50000);
    QCOMPARE(remote->LookupWords(nullptr, "water", nullptr, &words), 0x10000);

    // After destroy the static accessor is null, and the hash is removed so later tests start
    // without it.
    QCOMPARE(Remote_GlyphPluginDestroy(&manager), 0);
    QVERIFY(!RemotePlugin::Translator());
    redisCommand(m_redis.port, {"DEL", "TRANSLATOR"});
}

void TestRemotePlugin::unreachableServer()
{
    // A port with nothing listening, so discovery fails.
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(freeLoopbackPort()));
    FakeManager manager;
    QCOMPARE(Remote_GlyphPluginEntry(&manager), 0);
    QCOMPARE(Remote_GlyphPluginInit(&manager), 0);
    // The remote translator is registered even though its server cannot be reached.
    QTRY_COMPARE_WITH_TIMEOUT(manager.translators.size(), 3, 20000);
    Norvane::Translator *translator = manager.translators[2];
    int count = -1;
    QVERIFY(!translator->GetSourceLanguages(&count));
    QCOMPARE(count, 0);
    // Pre-set to a non-null value so that the check below proves the failing call wrote null.
    Norvane::GlyphWord **words = reinterpret_cast<Norvane::GlyphWord **>(1);
    GlyphChain chain;
    chain.add(5, 5);
    QCOMPARE(translator->TranslateGlyphs(chain.first(), nullptr, &words), 0x50000);
    QVERIFY(!words);

    // Once the server is there, the next call finds it.
    redisCommand(m_redis.port, {"HSET", "TRANSLATOR", "Greek", "English"});
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(m_redis.port));
    // The port variable was changed after start, and Connect succeeds with the new server's
    // languages, so the address is read again when connecting.
    QVERIFY(RemotePlugin::Translator()->Connect());
    const char **sources = translator->GetSourceLanguages(&count);
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(sources[0]), QByteArray("Greek"));
    delete[] sources;
    redisCommand(m_redis.port, {"DEL", "TRANSLATOR"});
}

void TestRemotePlugin::slowServerNeverHoldsTheCaller()
{
    // The server holds its answer until the loader is back: a loader that waited for the
    // server would give up on it first, and the answer would reach a closed connection.
    ScriptedRespServer server;
    // One exchange whose reply lists the pair Egyptian to English, held until release is called.
    ScriptedRespServer::Exchange held{{"*2\r\n$8\r\nEgyptian\r\n$7\r\nEnglish\r\n"}, true};
    held.held = true;
    server.script = {held};
    QVERIFY(server.listen());
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(server.port));
    FakeManager manager;
    QCOMPARE(Remote_GlyphPluginEntry(&manager), 0);
    GlyphLoader loader;
    loader.LoadGlyphTranslator();
    // Released only after LoadGlyphTranslator has returned, so the load cannot have waited for
    // this reply.
    server.release();
    // Registered once the answer is in, with the server's languages.
    QTRY_COMPARE_WITH_TIMEOUT(manager.translators.size(), 1, 20000);
    QVERIFY(manager.find("Egyptian"));
    int count = 0;
    // Only the count matters here, so the returned array is freed at once.
    delete[] manager.translators[0]->GetSourceLanguages(&count);
    QCOMPARE(count, 1);
    QCOMPARE(Remote_GlyphPluginDestroy(&manager), 0);
    server.wait();
}

void TestRemotePlugin::destroyDuringDiscovery_data()
{
    // One row per Hold value, each keeping discovery waiting in a different place.
    QTest::addColumn<int>("hold");
    QTest::newRow("server accepts and never answers") << int(AcceptsSilent);
    QTest::newRow("server answers a byte at a time") << int(AnswersEndlessly);
    QTest::newRow("server never accepts") << int(NeverAccepts);
    QTest::newRow("host lookup never ends") << int(LookupHangs);
}

void TestRemotePlugin::destroyDuringDiscovery()
{
    // The plug-in is destroyed while the server keeps the discovery waiting; the close comes
    // back before the server has answered, whatever it does meanwhile.
    QFETCH(int, hold);
    // Every wait of the stream outlasts the holds below: only the abort can end one sooner.
    const std::chrono::milliseconds endless(2 * HoldingPeer::GuardMs);
    // 2 × 20000 = 40000 ms for connect, write and read, longer than any peer guard or lookup
    // guard.
    RedisStream::SetTimeouts(endless, endless, endless);
    // Every helper is built in every row but only the one the row needs is started; the others
    // stay idle and need no cleanup.
    HoldingPeer peer(hold == AnswersEndlessly ? HoldingPeer::Trickle : HoldingPeer::Silent);
    FullBacklog backlog;
    // The lambda keeps its own copy of this pointer, so the lookup object stays valid while any
    // copy of the lambda exists, even after this function returns.
    auto lookup = std::make_shared<HeldLookup>();
    if (hold == NeverAccepts) {
        QVERIFY(backlog.start());
        qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(backlog.port));
    } else if (hold == LookupHangs) {
        RedisStream::SetHostLookup([lookup](const QByteArray &) { return (*lookup)(); });
        // A host name instead of an address, so that reaching the server needs a lookup, which the
        // installed hook then holds.
        qputenv("QUILLORA_TRANSLATOR_HOST", "translator.test");
    } else {
        QVERIFY(peer.listen());
        qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(peer.port.load()));
    }
    FakeManager manager;
    QCOMPARE(Remote_GlyphPluginEntry(&manager), 0);
    GlyphLoader loader;
    loader.LoadGlyphTranslator();
    // Waits until discovery is provably under way: a SYN_SENT entry to the full port, the lookup
    // being called, or the request read by the peer.
    if (hold == NeverAccepts)
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionPendingTo(backlog.port), 20000);
    else if (hold == LookupHangs)
        QTRY_VERIFY_WITH_TIMEOUT(lookup->asked() > 0, 20000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(peer.requestSeen.load(), 20000);

    QElapsedTimer destroying;
    destroying.start();
    // Timed from here; finishing under GuardMs shows the destroy did not wait for a peer or lookup
    // to give up by itself.
    QCOMPARE(Remote_GlyphPluginDestroy(&manager), 0);
    QVERIFY2(destroying.elapsed() < HoldingPeer::GuardMs,
             qPrintable(QStringLiteral("destroyed after %1 ms").arg(destroying.elapsed())));
    if (hold == NeverAccepts) {
        QVERIFY(!ConnectionPendingTo(backlog.port)); // given up, not left to time out
    } else if (hold == LookupHangs) {
        // Destroy returned while the lookup was still blocked.
        QCOMPARE(lookup->answered(), 0);
        lookup->release(); // the abandoned lookup ends by itself
        // Once released, every lookup that was asked returns, so the abandoned lookup thread ends.
        QTRY_COMPARE_WITH_TIMEOUT(lookup->answered(), lookup->asked(), 20000);
    } else {
        // The guard had not expired, so it was the client that ended the hold.
        QVERIFY(!peer.guardExpired.load());
        QTRY_VERIFY_WITH_TIMEOUT(peer.clientLeft.load(), 20000);
    }
}

void TestRemotePlugin::failedDiscoveryIsRetried_data()
{
    QTest::addColumn<QByteArray>("firstReply");
    // Three RESP replies that fail discovery: a null array, a null bulk string and an error.
    QTest::newRow("null array") << QByteArray("*-1\r\n");
    QTest::newRow("null bulk") << QByteArray("$-1\r\n");
    QTest::newRow("error") << QByteArray("-LOADING\r\n");
}

void TestRemotePlugin::failedDiscoveryIsRetried()
{
    QFETCH(QByteArray, firstReply);
    ScriptedRespServer server;
    // A failing reply first, then a valid reply with one pair.
    server.script = {{{firstReply}, true}, {{"*2\r\n$8\r\nEgyptian\r\n$7\r\nEnglish\r\n"}, true}};
    QVERIFY(server.listen());
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(server.port));
    FakeManager manager;
    GlyphTranslator translator(&manager, nullptr);
    // The failed first reply makes Connect return false.
    QVERIFY(!translator.Connect());
    // Asking for its languages again tries the server again, without waiting for it.
    int count = 0;
    // The comma expression frees each returned array and then yields count == 1, polled until the
    // second request's reply is in.
    QTRY_VERIFY_WITH_TIMEOUT((delete[] translator.GetSourceLanguages(&count), count == 1), 20000);
    server.wait();
    // Exactly two requests: the retry stops once languages arrive.
    QCOMPARE(server.requests().size(), 2);
}

void TestRemotePlugin::discoveryRetriedUntilLanguages_data()
{
    // Three discoveries that give no languages, then one with languages and a look-up; or one
    // discovery without languages, and the plug-in destroyed while it waits to ask again.
    QTest::addColumn<QByteArray>("emptyReply");
    QTest::addColumn<bool>("recovers");
    QTest::newRow("null") << QByteArray("*-1\r\n") << true;
    QTest::newRow("no pairs") << QByteArray("*0\r\n") << true;
    // An array of two integers where bulk strings are expected, so no pair can be read.
    QTest::newRow("pairs not bulk") << QByteArray("*2\r\n:1\r\n:2\r\n") << true;
    QTest::newRow("destroyed while waiting") << QByteArray("*-1\r\n") << false;
}

void TestRemotePlugin::discoveryRetriedUntilLanguages()
{
    QFETCH(QByteArray, emptyReply);
    QFETCH(bool, recovers);
    ScriptedRespServer server;
    const ScriptedRespServer::Exchange empty{{emptyReply}, true};
    if (recovers) {
        // Short delays keep the three empty rounds within the poll's timeout.
        GlyphTranslator::SetRetryDelays(std::chrono::milliseconds(20),
                                        std::chrono::milliseconds(80));
        // Three empty discoveries, then one with a pair, then the reply to the look-up below.
        server.script = {empty, empty, empty};
        server.script << ScriptedRespServer::Exchange{{"*2\r\n$8\r\nEgyptian\r\n$7\r\nEnglish\r\n"},
                                                      true};
        server.script << ScriptedRespServer::Exchange{
            {"*1\r\n*3\r\n:60\r\n$5\r\nwater\r\n$2\r\nA1\r\n"}, true};
    } else {
        // A wait of an hour before asking again: the destroy has to end it, not sit it out.
        GlyphTranslator::SetRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
        server.script = {empty};
    }
    // The first answer waits until the loader is back, so the loader never waits for it.
    server.script[0].held = true;
    QVERIFY(server.listen());
    qputenv("QUILLORA_TRANSLATOR_PORT", QByteArray::number(server.port));
    FakeManager manager;
    QCOMPARE(Remote_GlyphPluginEntry(&manager), 0);
    GlyphLoader loader;
    loader.LoadGlyphTranslator();
    server.release();
    // The translator is registered after the first, empty discovery, before it has any languages.
    QTRY_COMPARE_WITH_TIMEOUT(manager.translators.size(), 1, 20000);
    Norvane::Translator *translator = manager.translators[0];

    if (!recovers) {
        QCOMPARE(Remote_GlyphPluginDestroy(&manager), 0);
        // Lets any queued events run before checking that no language was added.
        QCoreApplication::processEvents();
        QVERIFY(manager.languages.empty());
        server.wait();
        // A single request shows that the hour-long wait before the retry was ended by the
        // destroy, not sat out.
        QCOMPARE(server.requests().size(), 1);
        return;
    }
    // The languages join the manager once the server gives them, and a look-up reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(manager.find("Egyptian") && manager.find("English"), 20000);
    // Without a token the look-up is refused before anything is sent.
    RemotePlugin::Token()->Set("tok");
    Norvane::GlyphWord **words = nullptr;
    QCOMPARE(translator->LookupWords(nullptr, "water", nullptr, &words), 0);
    QVERIFY(words && words[0] && !words[1]);
    delete words[0];
    delete[] words;
    server.wait();
    // Four discoveries and the look-up.
    QCOMPARE(server.requests().size(), 5);
    // The fifth request is a four-element LOOKUPWORD array with the token as its second element.
    QVERIFY(server.requests()[4].startsWith("*4\r\n$10\r\nLOOKUPWORD\r\n$3\r\ntok\r\n"));
    QCOMPARE(Remote_GlyphPluginDestroy(&manager), 0);
}

void TestRemotePlugin::serverAddressFromEnvironment()
{
    // With both variables unset, the default host and port 11211 are used.
    qunsetenv("QUILLORA_TRANSLATOR_HOST");
    qunsetenv("QUILLORA_TRANSLATOR_PORT");
    TranslatorAddress address = TranslatorServerAddress();
    QCOMPARE(address.port, 11211);
    QVERIFY(address.host.startsWith("translate."));
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    // 99999 is above 65535, so the port is rejected while the host is still taken.
    qputenv("QUILLORA_TRANSLATOR_PORT", "99999"); // not a port: the default stays
    address = TranslatorServerAddress();
    QCOMPARE(address.host, QByteArray("127.0.0.1"));
    QCOMPARE(address.port, 11211);
}

void TestRemotePlugin::accountAddressFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("given"); // empty: unset
    QTest::addColumn<QByteArray>("url");   // empty: the maker's account server
    QTest::addColumn<int>("port");
    QTest::newRow("unset") << QByteArray() << QByteArray() << 443;
    // Leading and trailing spaces are trimmed, and the explicit port 8443 is used.
    QTest::newRow("https with its port") << QByteArray(" https://127.0.0.1:8443/QX/norvane ")
                                         << QByteArray("https://127.0.0.1:8443/QX/norvane") << 8443;
    QTest::newRow("http without port")
        << QByteArray("http://localhost/a") << QByteArray("http://localhost/a") << 80;
    // A scheme other than http or https, or a URL with no host, falls back to the default account
    // server on port 443.
    QTest::newRow("another scheme") << QByteArray("ftp://127.0.0.1/x") << QByteArray() << 443;
    QTest::newRow("no host") << QByteArray("https:///QX") << QByteArray() << 443;
}

void TestRemotePlugin::accountAddressFromEnvironment()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, url);
    QFETCH(int, port);
    if (given.isEmpty())
        qunsetenv("QUILLORA_ACCOUNT_URL");
    else
        qputenv("QUILLORA_ACCOUNT_URL", given);
    const AccountAddress address = AccountServerAddress();
    // Unset at once because cleanup does not reset this variable, and later tests expect the
    // default.
    qunsetenv("QUILLORA_ACCOUNT_URL");
    if (url.isEmpty()) {
        QVERIFY(address.url.startsWith("https://account."));
        QVERIFY(address.url.endsWith("/QX/norvane"));
    } else {
        QCOMPARE(address.url, url);
    }
    QCOMPARE(address.port, port);
}

void TestRemotePlugin::checkLanguage_data()
{
    // Columns: the language to check, whether the target list is used, the expected result, and
    // the language name the pointer holds afterwards.
    QTest::addColumn<QByteArray>("language"); // empty: null language
    QTest::addColumn<bool>("targets");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("chosen");
    // A lower-case prefix of a listed source language is accepted and left as given.
    QTest::newRow("prefix") << QByteArray("egypt") << false << 0 << QByteArray("egypt");
    QTest::newRow("longer than listed")
        << QByteArray("Egyptians") << false << 0x3000000 << QByteArray("Egyptians");
    // A null language checked against targets becomes the first target, English.
    QTest::newRow("null is the first") << QByteArray() << true << 0 << QByteArray("English");
    QTest::newRow("not listed") << QByteArray("Klingon") << true << 0x3000000
                                << QByteArray("Klingon");
    // English is only a target, so the source check rejects it.
    QTest::newRow("source list only")
        << QByteArray("English") << false << 0x3000000 << QByteArray("English");
}

void TestRemotePlugin::checkLanguage()
{
    QFETCH(QByteArray, language);
    QFETCH(bool, targets);
    QFETCH(int, result);
    QFETCH(QByteArray, chosen);
    FakeManager manager;
    std::unique_ptr<GlyphTranslator> translator(
        translatorWith(&manager, nullptr, {{"Egyptian", "English"}, {"Greek", "German"}}));
    // The manager finds or creates a language with this name.
    Norvane::Language *l = language.isEmpty() ? nullptr : manager.GetLanguage(language);
    QCOMPARE(translator->CheckLanguage(&l, targets), result);
    // The pointer is non-null in every row, even where the language is rejected.
    QVERIFY(l);
    QCOMPARE(QByteArray(l->GetName()), chosen);

    // No pairs at all, and a manager that cannot give the language.
    std::unique_ptr<GlyphTranslator> empty(translatorWith(&manager, nullptr, {}));
    // With no pairs, the language set above is rejected.
    QCOMPARE(empty->CheckLanguage(&l, targets), 0x3000000);
    manager.locked = true;
    Norvane::Language *none = nullptr;
    std::unique_ptr<GlyphTranslator> unknown(translatorWith(&manager, nullptr, {{"A", "B"}}));
    // A null language with a manager that cannot give one returns 0x5000000, distinct from the
    // not-listed result.
    QCOMPARE(unknown->CheckLanguage(&none, true), 0x5000000);
}

void TestRemotePlugin::tokenAtTheMomentOfTheCall()
{
    ScriptedRespServer server;
    // A single scripted reply for the look-up.
    server.script = {{{"*1\r\n*2\r\n:1\r\n$1\r\na\r\n"}, true}};
    QVERIFY(server.listen());
    FakeManager manager;
    LoginToken token;
    std::unique_ptr<GlyphTranslator> translator(
        translatorWith(&manager, &token, {{"HieroGlyph", "English"}}, server.port));
    Norvane::GlyphWord **words = nullptr;
    // Logged out: the look-up is refused before anything is sent.
    QCOMPARE(translator->LookupWords(nullptr, "water", nullptr, &words), 0x10000);
    token.Set("first");
    // Two sets in a row: the request has to carry the later token.
    token.Set("second");
    QCOMPARE(translator->LookupWords(nullptr, "water", nullptr, &words), 0);
    server.wait();
    // value(0) gives an empty array when no request arrived, so the check fails instead of reading
    // out of range; the language name is sent in lower case.
    QVERIFY(server.requests().value(0).startsWith(
        "*4\r\n$10\r\nLOOKUPWORD\r\n$6\r\nsecond\r\n$10\r\nhieroglyph\r\n"));
    QVERIFY(words && words[0] && !words[1]);
    // The word belongs to the manager's HieroGlyph, and its meaning to English.
    QCOMPARE(words[0]->GetLanguage(), static_cast<Norvane::Language *>(manager.find("HieroGlyph")));
    QCOMPARE(QByteArray(words[0]->GetMeaning(nullptr)->language->GetName()), QByteArray("English"));
    delete words[0];
    delete[] words;
}

void TestRemotePlugin::tokenReplacedWhileCopied()
{
    // A re-login or logout on another thread while requests copy the token: every copy is
    // one whole token or none.
    LoginToken token;
    const QByteArray longToken(200, 'a');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // 20000 rounds of a long token, a one-byte token and a logout, racing the reader below.
        for (int i = 0; i < 20000; ++i) {
            token.Set(longToken.constData());
            token.Set("b");
            token.Clear();
        }
        done = true;
    });
    int bad = 0;
    // The number of copies checked depends on scheduling; the loop ends once the writer has
    // finished.
    while (!done) {
        QByteArray copy;
        const bool set = token.Copy(&copy);
        // A copy is bad if it reports a token but matches neither whole value, or reports none but
        // holds bytes; a mix of the long and short tokens would count here.
        if (set ? (copy != longToken && copy != "b") : !copy.isEmpty())
            ++bad;
    }
    writer.join();
    QCOMPARE(bad, 0);
}

// Creates a QCoreApplication without a GUI and runs every private slot in order, with cleanup
// after each.
QTEST_GUILESS_MAIN(TestRemotePlugin)
#include "tst_remoteplugin.moc"
